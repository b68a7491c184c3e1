// The MF-e Integrador exchange against the fake Integrador, on the injected clock: request names and
// the ".tmp" to ".xml" hand-over, the envelope with CDATA and escaping, the session parameter, the
// waits (never under 25 seconds), re-sending every 5 seconds, the time-out that deletes the request,
// "EE", retorno, Resposta and Erro answers, other sessions' and old answers left alone, secrets kept
// out of the log and the copies, the copies' modes, the web-service frame on the real exchange, and
// one short exchange in real time.
#include <IntegradorFalsoTeste.h>
#include <SessoesRecentes.h>
#include <VOZaDFe.h>
#include <VOZaDFeException.h>
#include <VOZaDFeWebService.h>
#include <VOZaIntegrador.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

const QDateTime kInicio(QDate(2026, 12, 17), QTime(10, 0, 0));

QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

void Gravar(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
}

int Modo(const QString& caminho)
{
    struct stat s {};
    if (::stat(QFile::encodeName(caminho).constData(), &s) != 0)
        return -1;
    return int(s.st_mode & 0777);
}

template <class E>
QString Falha(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

class VOZaIntegrador : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        entrada = pasta.filePath(QStringLiteral("Integrador/Input/"));
        saida = pasta.filePath(QStringLiteral("Integrador/Output/"));
        falso = std::make_unique<TIntegradorFalsoTeste>(entrada, saida);
        NovoRelogio();
        integrador = std::make_unique<TVOZaIntegrador>();
        integrador->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        falso->Padrao.texto = QStringLiteral("1|06000|0000|Emitido com sucesso");
    }
    void TearDown() override
    {
        integrador.reset();
        relogio.reset();
        falso.reset();
        plat::DefinirPastaPrograma(QString());
    }

    // A request to the MF-e, session number fixed by the event.
    void PrepararVenda(int sessao = 4242)
    {
        integrador->Clear();
        integrador->OnGetNumeroSessao = [sessao](int& n) { n = sessao; };
        integrador->SetNomeComponente(QStringLiteral("MF-e"));
        integrador->SetNomeMetodo(QStringLiteral("EnviarDadosVenda"), false);
        integrador->Parametros() << QStringLiteral("codigoDeAtivacao=12345678")
                                 << QStringLiteral("dadosVenda=<![CDATA[<CFe><infCFe versao=\"0.08\"/></CFe>]]>")
                                 << QStringLiteral("texto=a<b & \"c\"");
    }
    // The clock back at the start (the old one goes first: each puts back the one before it).
    void NovoRelogio()
    {
        relogio.reset();
        relogio = std::make_unique<RelogioIntegradorTeste>(kInicio, *falso);
    }
    qint64 Decorrido() const { return kInicio.msecsTo(plat::Agora()); }
    QStringList Entrada() const { return QDir(entrada).entryList(QDir::Files, QDir::Name); }
    QStringList Saida() const { return QDir(saida).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir pasta;
    QString entrada, saida;
    std::unique_ptr<TIntegradorFalsoTeste> falso;
    std::unique_ptr<RelogioIntegradorTeste> relogio;
    std::unique_ptr<TVOZaIntegrador> integrador;
    QStringList log;
};

}  // namespace

// The request goes in as "<call>-<session>.tmp", renamed to ".xml"; the envelope carries the session
// as identifier and as the first parameter, CDATA as it is and other values escaped.
TEST_F(VOZaIntegrador, EnvelopeArquivosESessao)
{
    PrepararVenda();
    EXPECT_EQ(integrador->Enviar(true), QStringLiteral("1|06000|0000|Emitido com sucesso"));
    EXPECT_EQ(integrador->Respostas(), (QStringList{QStringLiteral("1"), QStringLiteral("06000"), QStringLiteral("0000"),
                                                    QStringLiteral("Emitido com sucesso")}));
    EXPECT_EQ(integrador->NumeroSessao(), 4242);

    const QList<TPedidoIntegradorTeste> pedidos = falso->Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    const QString nome = QStringLiteral("enviardadosvenda-20261217100000-4242");
    EXPECT_EQ(pedidos[0].arquivo, nome + QStringLiteral(".xml"));
    EXPECT_EQ(QString::fromLatin1(pedidos[0].bytes),
              QStringLiteral("<Integrador><Identificador><Valor>4242</Valor></Identificador>"
                             "<Componente Nome=\"MF-e\"><Metodo Nome=\"EnviarDadosVenda\"><Parametros>"
                             "<Parametro><Nome>numeroSessao</Nome><Valor>4242</Valor></Parametro>"
                             "<Parametro><Nome>codigoDeAtivacao</Nome><Valor>12345678</Valor></Parametro>"
                             "<Parametro><Nome>dadosVenda</Nome><Valor><![CDATA[<CFe><infCFe versao=\"0.08\"/></CFe>]]></Valor></Parametro>"
                             "<Parametro><Nome>texto</Nome><Valor>a&lt;b &amp; &quot;c&quot;</Valor></Parametro>"
                             "</Parametros></Metodo></Componente></Integrador>"));
    EXPECT_EQ(pedidos[0].identificador, 4242);
    // Handed over whole: written as .tmp, renamed, nothing left behind.
    const QString tmp = entrada + nome + QStringLiteral(".tmp");
    const QString xml = entrada + nome + QStringLiteral(".xml");
    const qsizetype criando = log.indexOf(QStringLiteral("Criando arquivo: ") + tmp);
    const qsizetype renomeando = log.indexOf(QStringLiteral("Renomeando arquivo: ") + tmp + QStringLiteral(" para: ") + xml);
    EXPECT_GE(criando, 0);
    EXPECT_GT(renomeando, criando);
    EXPECT_TRUE(Entrada().isEmpty());
    // The answer taken is deleted.
    EXPECT_TRUE(Saida().isEmpty());
    EXPECT_EQ(integrador->ComandoIntegrador().IntegradorResposta().Identificador, 4242);
    EXPECT_EQ(integrador->ComandoIntegrador().IntegradorResposta().Codigo, QStringLiteral("AP"));
    EXPECT_TRUE(integrador->UltimaResposta().startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(log.contains(QStringLiteral("Sessão: 4242, Resposta: 1|06000|0000|Emitido com sucesso")));
    // Answered at the first look after the hand-over: no 25-second wait.
    EXPECT_LT(Decorrido(), 1000);

    // Homologation puts "H" before the method; the Integrador's own queries go without the session
    // parameter and ask for the session given.
    integrador->SetNomeMetodo(QStringLiteral("EnviarDadosVenda"), true);
    EXPECT_EQ(integrador->NomeMetodo(), QStringLiteral("HEnviarDadosVenda"));
    integrador->OnGetNumeroSessao = nullptr;
    integrador->ConsultarNumeroSessaoIntegrador(777);
    const TPedidoIntegradorTeste consulta = falso->Pedidos().value(1);
    EXPECT_EQ(consulta.componente, QStringLiteral("ConsultaNumeroSessao"));
    EXPECT_EQ(consulta.metodo, QStringLiteral("numeroSessao"));
    EXPECT_EQ(consulta.Nomes(), QStringList{QStringLiteral("numeroSessao")});
    EXPECT_EQ(consulta.Parametro(QStringLiteral("numeroSessao")), QStringLiteral("777"));
    EXPECT_EQ(consulta.identificador, integrador->NumeroSessao());
    EXPECT_NE(consulta.identificador, 777);
    EXPECT_TRUE(log.contains(QStringLiteral("ConsultarNumeroSessaoIntegrador( 777 )")));
}

// Session numbers: drawn from the terminal's recent list, replaced by the event unless it gives 0 or
// less.
TEST_F(VOZaIntegrador, NumeroDeSessao)
{
    struct Caso {
        int doEvento;
        bool substitui;
    } casos[] = {{0, false}, {-3, false}, {77, true}};
    for (const Caso& caso : casos) {
        integrador->OnGetNumeroSessao = [&](int& n) {
            EXPECT_GE(n, 1);
            n = caso.doEvento;
        };
        const QList<int> antes = TSessoesRecentes().Recentes();
        const int n = integrador->GerarNumeroSessao();
        if (caso.substitui) {
            EXPECT_EQ(n, caso.doEvento);
            // The number used is among the last ones, the drawn one not: the list keeps its room.
            EXPECT_EQ(TSessoesRecentes().Recentes(), antes + QList<int>{77});
        } else {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 999998);
            EXPECT_EQ(TSessoesRecentes().Recentes().last(), n);
        }
    }
    EXPECT_EQ(TSessoesRecentes().Arquivo(), pasta.filePath(QStringLiteral("SessoesRecentes.txt")));
}

// Without the flag the parameters go as they are (the tax-authority frame's requests).
TEST_F(VOZaIntegrador, SemNumeroSessao)
{
    integrador->SetNomeComponente(QStringLiteral("NFCE"));
    integrador->SetNomeMetodo(QStringLiteral("NfeStatusServico2Soap12"), false);
    integrador->Parametros() << QStringLiteral("versaoDados=4.00") << QStringLiteral("cUF=23");
    integrador->Enviar(false);
    const TPedidoIntegradorTeste p = falso->Pedidos().value(0);
    EXPECT_EQ(p.Nomes(), (QStringList{QStringLiteral("versaoDados"), QStringLiteral("cUF")}));
    EXPECT_EQ(p.identificador, integrador->NumeroSessao());
    EXPECT_GE(p.identificador, 1);
}

// The wait is the time-out, never less than 25 seconds; with no answer the request is deleted and the
// exchange fails.
TEST_F(VOZaIntegrador, EsperaMinimaETimeout)
{
    struct Caso {
        int timeout;
        int comandoTimeout;
        qint64 espera;
        bool tomado;
    } casos[] = {{10, 0, 25000, true}, {30, 0, 30000, true}, {60, 0, 60000, false}, {30, 45, 45000, true}, {30, 5, 25000, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.timeout * 100 + caso.comandoTimeout);
        NovoRelogio();
        log.clear();
        // Taken and never answered, or never even taken.
        falso->Padrao.nunca = true;
        falso->Padrao.tomarAposMs = caso.tomado ? 0 : 3600000;
        integrador->SetTimeout(caso.timeout);
        const QString msg = Falha<EComandoIntegradorException>([&] {
            if (caso.comandoTimeout > 0)
                integrador->ComandoIntegrador().EnviaComando(31, QStringLiteral("Teste"), QStringLiteral("<x/>"), caso.comandoTimeout);
            else {
                PrepararVenda(31);
                integrador->Enviar(true);
            }
        });
        EXPECT_EQ(msg, QStringLiteral("Sem Resposta do Integrador"));
        EXPECT_TRUE(integrador->ErroTimeout());
        EXPECT_GE(Decorrido(), caso.espera);
        EXPECT_LT(Decorrido(), caso.espera + 300);
        EXPECT_TRUE(log.contains(QStringLiteral("EComandoIntegradorException: Sem Resposta do Integrador")));
        // The request never stays for an Integrador that comes up later.
        EXPECT_TRUE(Entrada().isEmpty());
        EXPECT_EQ(log.filter(QStringLiteral("Apagando arquivo: ")).size(), caso.tomado ? 0 : 1);
    }
    falso->Padrao = TRoteiroIntegradorTeste();
}

// A request not taken within 5 seconds is written again with the time added, every 5 seconds, until
// the Integrador takes one.
TEST_F(VOZaIntegrador, RecriadoACada5Segundos)
{
    TRoteiroIntegradorTeste r;
    r.tomarAposMs = 12000;
    r.texto = QStringLiteral("4242|06000|0000|ok");
    falso->Roteiros << r;
    PrepararVenda();
    EXPECT_EQ(integrador->Enviar(true), r.texto);
    const QString base = QStringLiteral("enviardadosvenda-20261217100000-4242");
    EXPECT_EQ(falso->ArquivosVistos(), (QStringList{base + QStringLiteral(".xml"), base + QStringLiteral("-100005.xml"),
                                                    base + QStringLiteral("-100010.xml")}));
    EXPECT_EQ(falso->Pedidos().value(0).arquivo, base + QStringLiteral("-100010.xml"));
    EXPECT_EQ(log.filter(QStringLiteral("Apagando arquivo não processado: ")),
              (QStringList{QStringLiteral("Apagando arquivo não processado: ") + entrada + base + QStringLiteral(".xml"),
                           QStringLiteral("Apagando arquivo não processado: ") + entrada + base + QStringLiteral("-100005.xml")}));
    EXPECT_TRUE(Entrada().isEmpty());
    EXPECT_GE(Decorrido(), 12000);
    EXPECT_LT(Decorrido(), 13000);
}

// An answer 6 seconds later is still taken; the request, taken at once, is not written again.
TEST_F(VOZaIntegrador, RespostaAposSeisSegundos)
{
    TRoteiroIntegradorTeste r;
    r.atrasoMs = 6000;
    r.texto = QStringLiteral("4242|06000|0000|ok");
    falso->Roteiros << r;
    PrepararVenda();
    EXPECT_EQ(integrador->Enviar(true), r.texto);
    EXPECT_EQ(falso->ArquivosVistos().size(), 1);
    EXPECT_GE(Decorrido(), 6000);
    EXPECT_LT(Decorrido(), 7000);
}

// What the answer returns: retorno's text, else Resposta's; the whole answer for "EE" or when it has
// neither text nor Erro; the Erro group fails the send; a leading backslash and quote are dropped.
TEST_F(VOZaIntegrador, ConteudoDaResposta)
{
    using Local = TRoteiroIntegradorTeste::Local;
    struct Caso {
        const char* nome;
        Local local;
        QString codigo;
        QString texto;
        bool barraAspas;
        QString esperado;  // "*" the whole answer
        QString erro;
    } casos[] = {
        {"retorno", Local::Retorno, QStringLiteral("AP"), QStringLiteral("4242|08000|ok"), false, QStringLiteral("4242|08000|ok"), {}},
        {"Resposta", Local::Resposta, QStringLiteral("AP"), QStringLiteral("4242|08000|ok"), false, QStringLiteral("4242|08000|ok"), {}},
        {"EE", Local::Retorno, QStringLiteral("EE"), QStringLiteral("4242|08000|ok"), false, QStringLiteral("*"), {}},
        {"barra e aspas", Local::Retorno, QStringLiteral("AP"), QStringLiteral("4242|08000|ok"), true, QStringLiteral("4242|08000|ok"), {}},
        {"escapes", Local::Retorno, QStringLiteral("AP"), QStringLiteral("4242|08000|a < b & c"), false,
         QStringLiteral("4242|08000|a < b & c"), {}},
        {"Erro", Local::Erro, QStringLiteral("AP"), QStringLiteral("x"), false, {},
         QStringLiteral("<Erro><Codigo>1</Codigo><Mensagem>Erro no MF-e</Mensagem></Erro>")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TRoteiroIntegradorTeste r;
        r.local = caso.local;
        r.codigo = caso.codigo;
        r.texto = caso.texto;
        r.barraAspas = caso.barraAspas;
        falso->Roteiros << r;
        PrepararVenda();
        if (!caso.erro.isEmpty()) {
            EXPECT_EQ(Falha<EIntegradorException>([&] { integrador->Enviar(true); }), caso.erro);
            EXPECT_EQ(integrador->ErroResposta(), caso.erro);
            EXPECT_TRUE(log.contains(QStringLiteral("EIntegradorException: ") + caso.erro));
            continue;
        }
        const QString resposta = integrador->Enviar(true);
        const QString esperado = caso.esperado == QLatin1String("*") ? integrador->UltimaResposta() : caso.esperado;
        EXPECT_EQ(resposta, esperado);
        EXPECT_EQ(integrador->Respostas(), esperado.split(QLatin1Char('|')));
        EXPECT_EQ(integrador->ComandoIntegrador().IntegradorResposta().Codigo, caso.codigo);
        if (caso.codigo == QLatin1String("EE")) {
            EXPECT_TRUE(resposta.startsWith(QStringLiteral("<?xml")));
        }
    }
    // An answer with an empty retorno and no Erro returns the whole answer.
    TRoteiroIntegradorTeste vazio;
    vazio.texto.clear();
    falso->Roteiros << vazio;
    falso->Dispositivo = [](const TPedidoIntegradorTeste&) { return QString(); };
    falso->Padrao.texto.clear();
    PrepararVenda();
    const QString inteira = integrador->Enviar(true);
    EXPECT_EQ(inteira, integrador->UltimaResposta());
    EXPECT_TRUE(inteira.contains(QLatin1String("<retorno></retorno>")));
}

// Answers of other sessions stay in the folder; an answer of this session's number that was there
// before the request is not taken, nor is any file's answer from before.
TEST_F(VOZaIntegrador, OutrasSessoesEArquivosAntigos)
{
    Gravar(saida + QStringLiteral("antiga.xml"),
           TIntegradorFalsoTeste::TextoResposta(4242, QStringLiteral("4242|06000|0000|venda antiga"), TRoteiroIntegradorTeste())
               .toUtf8());
    Gravar(saida + QStringLiteral("quebrada.xml"), QByteArray("<Integrador><Identificador><Valor>"));
    TRoteiroIntegradorTeste r;
    r.texto = QStringLiteral("4242|06000|0000|venda nova");
    r.outrasSessoes = {17, 18};
    falso->Roteiros << r;
    PrepararVenda();
    EXPECT_EQ(integrador->Enviar(true), r.texto);
    EXPECT_EQ(Saida(), (QStringList{QStringLiteral("antiga.xml"), QStringLiteral("quebrada.xml"), QStringLiteral("resposta-17.xml"),
                                    QStringLiteral("resposta-18.xml")}));

    // With no new answer, the old one of the same number is never taken: the exchange times out.
    falso->Padrao.nunca = true;
    PrepararVenda();
    EXPECT_EQ(Falha<EComandoIntegradorException>([&] { integrador->Enviar(true); }), QStringLiteral("Sem Resposta do Integrador"));
    EXPECT_TRUE(Saida().contains(QStringLiteral("antiga.xml")));

    // An old file rewritten during the exchange is a new answer.
    falso->Padrao.nunca = false;
    falso->Padrao.texto = QStringLiteral("4242|06000|0000|reescrita");
    falso->Padrao.identificadorResposta = 999;
    const QString antiga = saida + QStringLiteral("antiga.xml");
    integrador->OnGravarLog = [&](const QString& linha, bool& tratado) {
        tratado = true;
        if (linha.contains(QLatin1String("AguardaArqResposta")) && relogio->esperado() > 0 && QFile::exists(antiga)
            && Decorrido() > 2000 && Decorrido() < 2200)
            Gravar(antiga, TIntegradorFalsoTeste::TextoResposta(4242, QStringLiteral("4242|06000|0000|reescrita"),
                                                                TRoteiroIntegradorTeste())
                               .toUtf8());
    };
    NovoRelogio();
    PrepararVenda();
    EXPECT_EQ(integrador->Enviar(true), QStringLiteral("4242|06000|0000|reescrita"));
    EXPECT_FALSE(QFile::exists(antiga));
}

// Secrets reach the Integrador but never the log, the log file nor the request copy; the copies are
// the program user's only; a Base64 document in an answer is logged by its length.
TEST_F(VOZaIntegrador, SegredosECopias)
{
    const QString backup = pasta.filePath(QStringLiteral("Backup"));
    integrador->SetPastaBackup(backup);
    integrador->ArqLOG = pasta.filePath(QStringLiteral("integrador.log"));
    integrador->OnGravarLog = [this](const QString& linha, bool& tratado) {
        log << linha;
        tratado = false;
    };
    const QString documento = QString(400, QLatin1Char('A')) + QStringLiteral("==");
    falso->Padrao.texto = QStringLiteral("4242|06000|0000|ok|||") + documento;
    integrador->OnGetNumeroSessao = [](int& n) { n = 4242; };
    integrador->SetNomeComponente(QStringLiteral("MF-e"));
    integrador->SetNomeMetodo(QStringLiteral("TrocarCodigoDeAtivacao"), false);
    integrador->Parametros()
        << QStringLiteral("codigoDeAtivacao=SEGREDO1") << QStringLiteral("opcao=1") << QStringLiteral("novoCodigo=SEGREDO2")
        << QStringLiteral("confNovoCodigo=SEGREDO2") << QStringLiteral("assinaturaCNPJs=SEGREDO3")
        << QStringLiteral("chaveAcessoValidador=SEGREDO4") << QStringLiteral("ChaveRequisicao=SEGREDO5")
        << QStringLiteral("dadosVenda=<![CDATA[<CFe><ide><signAC>SEGREDO6</signAC></ide></CFe>]]>")
        << QStringLiteral("dadosConfiguracao=<![CDATA[<config><codigo>SEGREDO7</codigo><senha>SEGREDO8</senha>"
                          "<proxy_senha>SEGREDO9</proxy_senha><tipoInter>ETHE</tipoInter></config>|||]]>")
        << QStringLiteral("escapado=<signAC>SEGREDO10</signAC>");
    integrador->Enviar(true);

    const TPedidoIntegradorTeste p = falso->Pedidos().value(0);
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(p.texto.contains(QStringLiteral("SEGREDO%1<").arg(i))) << i;
    EXPECT_TRUE(p.texto.contains(QStringLiteral("SEGREDO10&lt;")));
    const QString todoLog = log.join(QLatin1Char('\n'));
    const QString arquivoLog = QString::fromUtf8(Ler(integrador->ArqLOG));
    const QString dia = backup + QStringLiteral("/20261217/");
    const QString copiaPedido = dia + QStringLiteral("trocarcodigodeativacao-20261217100000-4242.xml");
    const QString copiaResposta = dia + QStringLiteral("TrocarCodigoDeAtivacao-20261217100000-resposta-4242.xml");
    const QString textoCopia = QString::fromLatin1(Ler(copiaPedido));
    for (const QString& onde : {todoLog, arquivoLog, textoCopia}) {
        EXPECT_FALSE(onde.contains(QLatin1String("SEGREDO"))) << onde.toStdString();
        EXPECT_TRUE(onde.contains(QLatin1String("<Nome>codigoDeAtivacao</Nome><Valor>********</Valor>")));
        EXPECT_TRUE(onde.contains(QLatin1String("<signAC>********</signAC>")));
        EXPECT_TRUE(onde.contains(QLatin1String("<tipoInter>ETHE</tipoInter>")));
        EXPECT_TRUE(onde.contains(QLatin1String("<Nome>opcao</Nome><Valor>1</Valor>")));
    }
    EXPECT_TRUE(arquivoLog.contains(QStringLiteral(" - Sessão: 4242, Dados: ")));
    EXPECT_FALSE(todoLog.contains(documento));
    EXPECT_TRUE(todoLog.contains(QStringLiteral("Sessão: 4242, Resposta: 4242|06000|0000|ok|||[Base64 de 402 caracteres]")));
    EXPECT_TRUE(Ler(copiaResposta).contains(documento.toLatin1()));
    EXPECT_EQ(Modo(copiaPedido), 0600);
    EXPECT_EQ(Modo(copiaResposta), 0600);
    EXPECT_EQ(Modo(dia), 0700);
    EXPECT_EQ(QDir(dia).entryList(QDir::Files).size(), 2);
}

// Folders: trimmed, one closing "/", "\" read as "/", relative ones under the program folder, empty
// ones the defaults.
TEST_F(VOZaIntegrador, Pastas)
{
    const QString programa = plat::PastaPrograma();
    EXPECT_EQ(integrador->PastaInput(), programa + QStringLiteral("Integrador/Input/"));
    EXPECT_EQ(integrador->PastaOutput(), programa + QStringLiteral("Integrador/Output/"));
    EXPECT_EQ(integrador->Timeout(), 30);
    struct Caso {
        QString valor, esperado;
    } casos[] = {
        {QStringLiteral("  /srv/mfe/entrada  "), QStringLiteral("/srv/mfe/entrada/")},
        {QStringLiteral("/srv/mfe/entrada///"), QStringLiteral("/srv/mfe/entrada/")},
        {QStringLiteral("MFe\\Entrada\\"), programa + QStringLiteral("MFe/Entrada/")},
        {QString(), programa + QStringLiteral("Integrador/Input/")},
        {QStringLiteral("   "), programa + QStringLiteral("Integrador/Input/")},
    };
    for (const Caso& caso : casos) {
        integrador->SetPastaInput(caso.valor);
        EXPECT_EQ(integrador->PastaInput(), caso.esperado) << caso.valor.toStdString();
        integrador->SetPastaOutput(caso.valor);
        EXPECT_EQ(integrador->PastaOutput(),
                  caso.esperado.endsWith(QLatin1String("Integrador/Input/"))
                      ? programa + QStringLiteral("Integrador/Output/")
                      : caso.esperado)
            << caso.valor.toStdString();
    }
    // Clear keeps the folders and the time-out.
    integrador->SetPastaInput(QStringLiteral("/srv/x"));
    integrador->SetTimeout(45);
    integrador->Clear();
    EXPECT_EQ(integrador->PastaInput(), QStringLiteral("/srv/x/"));
    EXPECT_EQ(integrador->Timeout(), 45);
}

// The errors before any file: no method; a missing input folder fails with the file's own error.
TEST_F(VOZaIntegrador, Erros)
{
    integrador->Parametros() << QStringLiteral("a=1");
    EXPECT_EQ(Falha<EIntegradorException>([&] { integrador->Enviar(true); }), QStringLiteral("NomeMetodo não definido"));
    EXPECT_TRUE(log.contains(QStringLiteral("EIntegradorException: NomeMetodo não definido")));

    integrador->SetPastaInput(pasta.filePath(QStringLiteral("nao-existe")));
    PrepararVenda();
    const QString msg = Falha<plat::Erro>([&] { integrador->Enviar(true); });
    EXPECT_TRUE(msg.contains(pasta.filePath(QStringLiteral("nao-existe/enviardadosvenda-20261217100000-4242.tmp")))) << msg.toStdString();
    EXPECT_TRUE(falso->Pedidos().isEmpty());
}

// A stray ".tmp" is never the Integrador's to take.
TEST_F(VOZaIntegrador, ArquivoTmpNaoETomado)
{
    Gravar(entrada + QStringLiteral("outro-1.tmp"), QByteArray("<Integrador/>"));
    PrepararVenda();
    integrador->Enviar(true);
    EXPECT_EQ(Entrada(), QStringList{QStringLiteral("outro-1.tmp")});
    EXPECT_EQ(falso->Pedidos().size(), 1);
}

namespace {

// A tax-authority status request, as the NF-e services are, through the component's Integrador.
class StatusPeloIntegrador : public TDFeWebService {
public:
    using TDFeWebService::TDFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TStatusPeloIntegrador"); }

protected:
    void DefinirURL() override { FpURL = QStringLiteral("https://sefaz.teste/ws"); }
    void DefinirServicoEAction() override
    {
        FpServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
        FpSoapAction = FpServico + QStringLiteral("/nfeStatusServicoNF");
    }
    void DefinirDadosMsg() override
    {
        FpVersaoServico = QStringLiteral("4.00");
        FpDadosMsg = QStringLiteral("<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>23</cUF><xServ>STATUS</xServ></consStatServ>");
    }
    void DefinirParamsIntegrador() override
    {
        TDFeWebService::DefinirParamsIntegrador();
        FpDFeOwner.Integrador->SetNomeComponente(QStringLiteral("NFCE"));
        FpDFeOwner.Integrador->SetMetodo(QStringLiteral("NfeStatusServico2Soap12"), true);
    }
    QString GerarVersaoDadosSoap() override { return QStringLiteral("<versaoDados>4.00</versaoDados>"); }
    bool TratarResposta() override
    {
        FpRetWS = FpRetornoWS;
        VerificarSemResposta();
        return true;
    }
};

}  // namespace

// The web-service frame over the real exchange: its parameters without a session one, the seventh
// answer line decoded from Base64, and the Integrador's errors as the frame's.
TEST_F(VOZaIntegrador, ServicoWebPeloIntegrador)
{
    TVOZaDFe dfe;
    dfe.Configuracoes().WebServices().SetUF(QStringLiteral("CE"));
    dfe.Integrador = integrador.get();
    const QString xml = QStringLiteral("<retConsStatServ><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo></retConsStatServ>");
    falso->Padrao.texto = QStringLiteral("1|0|ok|4|5|6|") + QString::fromLatin1(xml.toUtf8().toBase64());
    {
        StatusPeloIntegrador ws(dfe);
        ASSERT_TRUE(ws.Executar());
        EXPECT_EQ(ws.RetornoWS(), QString::fromLatin1(xml.toUtf8()));
    }
    const TPedidoIntegradorTeste p = falso->Pedidos().value(0);
    EXPECT_EQ(p.Nomes(), (QStringList{QStringLiteral("versaoDados"), QStringLiteral("cUF"), QStringLiteral("dados")}));
    EXPECT_EQ(p.componente, QStringLiteral("NFCE"));
    EXPECT_EQ(p.metodo, QStringLiteral("HNfeStatusServico2Soap12"));
    EXPECT_EQ(p.Parametro(QStringLiteral("cUF")), QStringLiteral("23"));
    EXPECT_TRUE(QString::fromUtf8(QByteArray::fromBase64(p.Parametro(QStringLiteral("dados")).toLatin1()))
                    .contains(QLatin1String("<consStatServ")));

    // Three lines: the third is the error.
    falso->Padrao.texto = QStringLiteral("1|1|Rejeicao do Integrador");
    {
        StatusPeloIntegrador ws(dfe);
        try {
            ws.Executar();
            ADD_FAILURE() << "deveria falhar";
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Rejeicao do Integrador"));
        }
    }
    // No answer at all: the exchange's time-out reaches the frame's caller.
    falso->Padrao.nunca = true;
    {
        StatusPeloIntegrador ws(dfe);
        try {
            ws.Executar();
            ADD_FAILURE() << "deveria falhar";
        } catch (const EVOZaDFeException& e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String("Sem Resposta do Integrador"))) << e.mensagem().toStdString();
        }
    }
    dfe.Integrador = nullptr;
}

// One exchange in real time, with the fake Integrador as a thread.
TEST(VOZaIntegradorTempoReal, UmaTrocaCurta)
{
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    TIntegradorFalsoTeste falso(pasta.filePath(QStringLiteral("Integrador/Input")), pasta.filePath(QStringLiteral("Integrador/Output")));
    falso.Padrao.texto = QStringLiteral("8|10000|0000|Resposta com Sucesso");
    falso.Iniciar();
    TVOZaIntegrador integrador;
    integrador.SetNomeComponente(QStringLiteral("MF-e"));
    integrador.SetNomeMetodo(QStringLiteral("ConsultarStatusOperacional"), false);
    integrador.Parametros() << QStringLiteral("codigoDeAtivacao=12345678");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(integrador.Enviar(true), QStringLiteral("8|10000|0000|Resposta com Sucesso"));
    EXPECT_LT(t.elapsed(), 5000);
    falso.Parar();
    EXPECT_EQ(falso.Pedidos().value(0).Parametro(QStringLiteral("numeroSessao")), QString::number(integrador.NumeroSessao()));
    EXPECT_TRUE(QDir(pasta.filePath(QStringLiteral("Integrador/Input"))).isEmpty());
    plat::DefinirPastaPrograma(QString());
}
