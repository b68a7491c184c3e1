// Numbers and write-back across terminals: two processes issuing for one company at once, the retry
// after a rejection, a write-back that fails after the authorisation, a terminal killed between
// sending and writing back, an offline note left pending in one terminal's folder, and a note whose
// answer was lost (resolved by its query, sent again when the authority never had it, kept when
// nobody answers). Each document is authorised once and each number used once.
#include <CaminhosTeste.h>
#include "FixtureNFCe.h"

#include <TiposTrava.h>
#include <Utilitarios.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

using namespace testsupport;

namespace {

class NumeracaoNFCe : public EmissaoNFCe {
protected:
    // A terminal process issuing the sale, started and left running.
    std::unique_ptr<QProcess> terminal(int venda)
    {
        const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
        if (!QFile::exists(tabela)) {
            QFile f(tabela);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(servicos.join(QLatin1Char('\n')).toUtf8());
        }
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        const ServidorTeste& s = banco->servidor();
        p->start(CaminhoDefinido("KESTRUNOVA_NFCE_TERMINAL"),
                 {pasta.path(), s.host, QString::number(s.porta), banco->usuario(), banco->nome(), QString::number(venda),
                  QStringLiteral("1"), ca, tabela, PastaSchemas() + QLatin1Char('/')});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    static QString saida(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
    // The write-back of the sale's closing lines fails ("disco cheio") until it is let go.
    void falharGravacao(bool falhar)
    {
        banco->executarComoDono(falhar ? QStringLiteral("create or replace function falha_gravacao() returns trigger language "
                                                        "plpgsql as $$ begin raise exception 'disco cheio'; end $$;"
                                                        "create trigger tg_falha before update on encerravendaitem for each row "
                                                        "execute function falha_gravacao();")
                                       : QStringLiteral("drop trigger tg_falha on encerravendaitem"));
    }
    // The sale's note signed and stored offline, its write-back failed (its warning expected); the
    // write-back still failing. The key left pending.
    QString offlineNaoGravada(int venda)
    {
        falharGravacao(true);
        respondedor.esperar(1);
        const QString r = emitir(venda, true);
        EXPECT_TRUE(r.startsWith(QStringLiteral("true ")) && r.contains(QStringLiteral("NFC-e emitida, mas não gravada na venda: ")))
            << r.toStdString();
        return pendente(venda);
    }
    // A sale whose first send loses its answer: the authority took the note, or (naIda) never got
    // it. The key left pending on the sale.
    QString enviadaSemResposta(int venda, bool naIda)
    {
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        Cenario perdida;
        perdida.transporte = AutoridadeFalsa::Transporte::Fechado;
        perdida.perdidoNaIda = naIda;
        autoridade.roteirizar(S::Autorizacao, perdida);
        const QString r = emitir(venda);
        EXPECT_TRUE(r.startsWith(QLatin1String("ERRO "))) << r.toStdString();
        EXPECT_EQ(chave(venda), QString());
        return pendente(venda);
    }
    // The protocol of the sale's filed document: key, status and number.
    QString protocolo(int venda)
    {
        const Documento proc(documentoArquivado(venda));
        return QStringList{proc.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:chNFe")),
                           proc.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:cStat")),
                           proc.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:nProt"))}
            .join(QLatin1Char(' '));
    }
    static QString protocoloDaChave(const QString& chave)
    {
        return chave + QStringLiteral(" 100 ") + AutoridadeFalsa::NumeroProtocolo(chave);
    }
    static QStringList offline()
    {
        QStringList r;
        QDirIterator it(TNFCe::PastaContingencia(), {QStringLiteral("*-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next();
        return r;
    }
};

}  // namespace

TEST_F(NumeracaoNFCe, DoisTerminaisAoMesmoTempo)
{
    for (int v : {20, 21, 22})
        criarVenda(v, {{1, "1", "10.00"}}, {{1, "10.00"}});
    auto a = terminal(20);
    auto b = terminal(21);
    auto c = terminal(22);
    for (QProcess* p : {a.get(), b.get(), c.get()}) {
        const QString s = saida(*p);
        EXPECT_TRUE(s.startsWith(QLatin1String("RESULTADO true 100"))) << s.toStdString();
    }
    QList<int> numeros = {numeroCupom(20), numeroCupom(21), numeroCupom(22)};
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (QList<int>{42, 43, 44}));
    EXPECT_EQ(contador(), 44);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 3);
    EXPECT_EQ(valor(QStringLiteral("select count(distinct ven_038) from venda where ven_001 in (20, 21, 22)")), QStringLiteral("3"));
}

// A rejection the authority answered gives the number back: the retry sends the same number.
TEST_F(NumeracaoNFCe, RejeicaoReusaONumero)
{
    Cenario c;
    c.cStat = 104;
    c.cStatProt = {539};
    c.xMotivo = QStringLiteral("Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso");
    autoridade.roteirizar(S::Autorizacao, c);
    criarVenda(30, {{1, "1", "10.00"}}, {{1, "10.00"}});
    const QString r = emitir(30);
    EXPECT_TRUE(r.startsWith(QLatin1String("ERRO "))) << r.toStdString();
    EXPECT_EQ(pendente(30), QString());
    EXPECT_EQ(contador(), 41);
    EXPECT_EQ(chave(30), QString());
    ASSERT_EQ(emitir(30).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(30), 42);
    const QList<AutoridadeFalsa::Pedido> envios = autoridade.pedidos(S::Autorizacao);
    ASSERT_EQ(envios.size(), 2);
    for (const AutoridadeFalsa::Pedido& p : envios)
        EXPECT_TRUE(p.dados.contains(QLatin1String("<nNF>42</nNF>")));
}

// The write-back fails after the authorisation: a warning, no partial row, the key kept on the sale;
// the next issue of the company finishes it from the filed document without sending it again.
TEST_F(NumeracaoNFCe, FalhaNaGravacao)
{
    falharGravacao(true);
    criarVenda(30, {{1, "1", "10.00"}, {2, "1", "5.00"}}, {{1, "15.00"}});
    respondedor.esperar(1);
    const QString r = emitir(30);
    EXPECT_TRUE(r.startsWith(QStringLiteral("true 100 NFC-e emitida, mas não gravada na venda: "))) << r.toStdString();
    EXPECT_TRUE(r.contains(QLatin1String("disco cheio")));
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens().first().texto, r.mid(9));
    EXPECT_EQ(ReciboContado::impressos, 1);
    // Nothing of the write-back stayed.
    const QString marcada = pendente(30);
    EXPECT_EQ(marcada.size(), 44);
    EXPECT_EQ(chave(30), QString());
    EXPECT_EQ(contador(), 41);
    EXPECT_EQ(valor(QStringLiteral("select coalesce(tipofiscal, '-') from venda where ven_001 = 30")), QStringLiteral("-"));
    EXPECT_EQ(valor(QStringLiteral("select coalesce(ven_satstatus, -1) from encerravenda where ven_001 = 30")), QStringLiteral("-1"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vendaitem where ven_001 = 30 and orm_codigo is not null")), QStringLiteral("0"));

    falharGravacao(false);
    EXPECT_EQ(emitir(30), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + marcada);
    EXPECT_EQ(chave(30), marcada);
    EXPECT_EQ(pendente(30), QString());
    EXPECT_EQ(numeroCupom(30), 42);
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(valor(QStringLiteral("select sfi_codigo from encerravendaitem where enc_001 = 30")), QStringLiteral("1"));
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    EXPECT_EQ(autoridade.pedidos(S::Consulta).size(), 1);
    criarVenda(31, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(31).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(31), 43);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
}

// Killed between sending and writing back: the next issue finishes the sale, the number stays used.
TEST_F(NumeracaoNFCe, MortoEntreEnvioEGravacao)
{
    banco->executarComoDono(QStringLiteral("create function espera_gravacao() returns trigger language plpgsql as $$ begin "
                                           "perform pg_sleep(120); return new; end $$;"
                                           "create trigger tg_espera before update on empresas for each row execute function espera_gravacao();"));
    criarVenda(40, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(41, {{1, "1", "10.00"}}, {{1, "10.00"}});
    auto t = terminal(40);
    QElapsedTimer espera;
    espera.start();
    while (valor(QStringLiteral("select count(*) from pg_stat_activity where wait_event = 'PgSleep' and datname = current_database()"))
               != QLatin1String("1")
           && espera.elapsed() < 90000)
        QThread::msleep(50);
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    t->kill();
    t->waitForFinished(30000);
    // The server ends the killed terminal's session when it notices; here at once.
    executar(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where wait_event = 'PgSleep' and "
                            "datname = current_database()"));
    banco->executarComoDono(QStringLiteral("drop trigger tg_espera on empresas"));
    const QString marcada = pendente(40);
    ASSERT_EQ(marcada.size(), 44);
    EXPECT_EQ(chave(40), QString());
    EXPECT_EQ(contador(), 41);

    ASSERT_EQ(emitir(41).left(4), QStringLiteral("true"));
    EXPECT_EQ(chave(40), marcada);
    EXPECT_EQ(numeroCupom(40), 42);
    EXPECT_EQ(numeroCupom(41), 43);
    EXPECT_EQ(contador(), 43);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
    EXPECT_EQ(emitir(40), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + marcada);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
}

// A key the authority does not know is given up; with no answer it stays pending and its number taken.
TEST_F(NumeracaoNFCe, PendenteSemRespostaOuDesconhecida)
{
    criarVenda(50, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(51, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(52, {{1, "1", "10.00"}}, {{1, "10.00"}});
    // Sale 50's document went out (number 42) and nobody knows what became of it.
    executar(QStringLiteral("update venda set nfce_chave_pendente = '35240311222333000181650010000000421123456780' where ven_001 = 50"));
    Cenario mudo;
    mudo.transporte = AutoridadeFalsa::Transporte::Fechado;
    autoridade.roteirizar(S::Consulta, mudo);
    ASSERT_EQ(emitir(51).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(51), 43);
    EXPECT_FALSE(pendente(50).isEmpty());
    Cenario desconhecida;
    desconhecida.cStat = 217;
    autoridade.roteirizar(S::Consulta, desconhecida);
    ASSERT_EQ(emitir(52).left(4), QStringLiteral("true"));
    EXPECT_EQ(pendente(50), QString());
    EXPECT_EQ(numeroCupom(52), 44);
}

// A terminal that cannot take the company's issue within the wait refuses, and builds nothing.
TEST_F(NumeracaoNFCe, OutroTerminalEmitindo)
{
    criarVenda(60, {{1, "1", "10.00"}}, {{1, "10.00"}});
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    ASSERT_TRUE(TentarTravarNaSessao(*outro, TipoTrava::EmissaoNFCe, 1));
    GerarNFCe g;
    g.esperaTrava = std::chrono::milliseconds(200);
    EXPECT_EQ(emitir(60, false, &g), QStringLiteral("false -1 Outro terminal está emitindo NFC-e desta empresa. Tente novamente."));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_EQ(pendente(60), QString());
    EXPECT_EQ(contador(), 41);
    // Once the other terminal is done, the issue goes through.
    DestravarNaSessao(*outro, TipoTrava::EmissaoNFCe, 1);
    EXPECT_EQ(emitir(60, false, &g).left(4), QStringLiteral("true"));
}

// An offline note whose write-back was lost lives only in the folder of the terminal that issued it.
// Another terminal leaves its key alone (and says which terminal holds it), never issues a second
// note for that sale, and the terminal that issued it finishes it at its next issue.
TEST_F(NumeracaoNFCe, ContingenciaPendenteDeOutroTerminal)
{
    QTemporaryDir pastaB;
    ASSERT_TRUE(pastaB.isValid());
    QDir().mkpath(pastaB.filePath(QStringLiteral("CONF")));
    ASSERT_TRUE(QFile::copy(config(), pastaB.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"))));
    const auto terminalA = [&] {
        plat::DefinirPastaPrograma(pasta.path());
        DefinirNomeComputador(QStringLiteral("CAIXA01"));
    };
    const auto terminalB = [&] {
        plat::DefinirPastaPrograma(pastaB.path());
        DefinirNomeComputador(QStringLiteral("CAIXA02"));
    };
    const auto depois = qScopeGuard([] { DefinirNomeComputador(QString()); });
    for (int v : {70, 71, 72, 73})
        criarVenda(v, {{1, "1", "10.00"}}, {{1, "10.00"}});

    // Terminal A signs and stores sale 70's note offline, and its write-back fails.
    terminalA();
    const QString marcada = offlineNaoGravada(70);
    falharGravacao(false);
    ASSERT_EQ(marcada.size(), 44);
    EXPECT_EQ(marcada.at(34), QLatin1Char('9'));
    EXPECT_EQ(valor(QStringLiteral("select nfce_terminal_pendente from venda where ven_001 = 70")), QStringLiteral("CAIXA01"));
    respondedor.limpar();

    // Terminal B issues another sale: the key stays, with its number, and B says who holds it.
    terminalB();
    respondedor.esperar(1);
    ASSERT_EQ(emitir(71).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(71), 43);
    EXPECT_EQ(pendente(70), marcada);
    EXPECT_EQ(valor(QStringLiteral("select nfce_terminal_pendente from venda where ven_001 = 70")), QStringLiteral("CAIXA01"));
    EXPECT_EQ(chave(70), QString());
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens().first().texto,
              QStringLiteral("NFC-e emitida em outro terminal e ainda não gravada na venda:\r\nVenda 70, NFC-e 42 (chave %1): "
                             "terminal CAIXA01\r\n\r\nSó o terminal que emitiu tem o arquivo da nota: ela é gravada na venda pela "
                             "próxima emissão de NFC-e desse terminal.")
                  .arg(marcada));
    respondedor.limpar();

    // Sale 70 itself, on B: no second note; the refusal names the terminal, no other box.
    const int enviados = autoridade.pedidos(S::Autorizacao).size();
    EXPECT_EQ(emitir(70), QStringLiteral("false -1 A NFC-e desta venda (chave %1) está pendente no terminal CAIXA01, que tem o "
                                         "arquivo dela, e ainda não foi gravada na venda. Conclua o fechamento no terminal "
                                         "CAIXA01; nenhuma outra NFC-e foi emitida.")
                              .arg(marcada));
    EXPECT_TRUE(respondedor.mensagens().isEmpty());
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), enviados);
    EXPECT_EQ(pendente(70), marcada);
    EXPECT_EQ(contador(), 43);

    // Terminal A's next issue finishes it from its own file, without a word.
    terminalA();
    ASSERT_EQ(emitir(72).left(4), QStringLiteral("true"));
    EXPECT_EQ(chave(70), marcada);
    EXPECT_EQ(pendente(70), QString());
    EXPECT_EQ(valor(QStringLiteral("select coalesce(nfce_terminal_pendente, '-') || '|' || nfce_contingencia || '|' || numero_cupom "
                                   "from venda where ven_001 = 70")),
              QStringLiteral("-|true|42"));
    EXPECT_EQ(numeroCupom(72), 44);
    EXPECT_TRUE(respondedor.mensagens().isEmpty());
    // A key of an older release (no terminal) is judged as before: this terminal's folder has no file.
    executar(QStringLiteral("update venda set nfce_chave_pendente = '35240311222333000181650010000000459000000010' where ven_001 = 73"));
    terminalB();
    ASSERT_EQ(emitir(73).left(4), QStringLiteral("true"));
    EXPECT_EQ(pendente(73), QString());
    EXPECT_EQ(numeroCupom(73), 45);
}

// A note whose answer was lost is asked for by its key at the sale's next issue, online or in the
// contingency the closing offers, before any number is drawn: authorised, the sale takes that note
// with the protocol queried and prints its receipt; unknown to the authority, the same signed
// document goes again (a duplicity refusal then means it got there, and it is asked again). One
// note, one number, whatever the road.
TEST_F(NumeracaoNFCe, RespostaPerdidaResolvidaPelaConsulta)
{
    autoridade.SituacaoPelasNotas(true);
    struct Caso {
        const char* nome;
        bool naIda;  // the note never reached the authority
        bool contingencia;  // the next issue is the closing's contingency
        bool naoConsta;  // the first query says the note is unknown although the authority has it
        int envios, consultas;
    };
    const Caso casos[] = {
        {"autorizada; nova tentativa", false, false, false, 1, 1},
        {"autorizada; em contingência", false, true, false, 1, 1},
        {"não chegou; reenviada", true, false, false, 2, 1},
        {"não chegou; reenviada, não emitida em contingência", true, true, false, 2, 1},
        {"consulta sem a nota; reenvio recusado por duplicidade", false, false, true, 2, 2},
    };
    int venda = 80;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++venda;
        const int numero = contador() + 1;
        const qsizetype envios = autoridade.pedidos(S::Autorizacao).size();
        const qsizetype consultas = autoridade.pedidos(S::Consulta).size();
        const int impressos = ReciboContado::impressos;
        const QString k = enviadaSemResposta(venda, c.naIda);
        ASSERT_EQ(k.size(), 44);
        EXPECT_EQ(k.mid(25, 9).toInt(), numero);
        if (c.naoConsta) {
            Cenario naoConsta;
            naoConsta.cStat = 217;
            autoridade.roteirizar(S::Consulta, naoConsta);
        }

        EXPECT_EQ(emitir(venda, c.contingencia), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + k);
        EXPECT_EQ(chave(venda), k);
        EXPECT_EQ(pendente(venda), QString());
        EXPECT_EQ(numeroCupom(venda), numero);
        EXPECT_EQ(contador(), numero);
        EXPECT_EQ(valor(QStringLiteral("select nfce_contingencia from venda where ven_001 = %1").arg(venda)), QStringLiteral("false"));
        EXPECT_EQ(protocolo(venda), protocoloDaChave(k));
        EXPECT_EQ(ReciboContado::impressos, impressos + 1);
        const QList<AutoridadeFalsa::Pedido> enviados = autoridade.pedidos(S::Autorizacao).mid(envios);
        EXPECT_EQ(enviados.size(), c.envios);
        for (const AutoridadeFalsa::Pedido& p : enviados)
            EXPECT_TRUE(p.dados.contains(QStringLiteral("Id=\"NFe%1\"").arg(k)));
        EXPECT_EQ(autoridade.pedidos(S::Consulta).size() - consultas, c.consultas);
        EXPECT_TRUE(offline().isEmpty());
    }
}

// Nobody answers the note's query (the connection drops, or the service is down): the sale keeps its
// key, the cashier is told, and nothing is issued, online or offline; once the authority answers,
// the sale takes its note.
TEST_F(NumeracaoNFCe, ConsultaSemRespostaNadaEmitido)
{
    const QString k = enviadaSemResposta(95, false);
    ASSERT_EQ(k.size(), 44);
    const QString inicio =
        QStringLiteral("false -1 A NFC-e desta venda (chave %1) não pôde ser resolvida agora: foi enviada à SEFAZ sem resposta, e ")
            .arg(k);
    const QString fim = QStringLiteral(".\r\n\r\nA venda continua com essa chave pendente e nenhuma outra NFC-e foi emitida para "
                                       "ela, nem em contingência. Feche a venda de novo quando a SEFAZ responder: a nota será "
                                       "consultada e, se autorizada, a venda será concluída com ela.");
    Cenario fechada;
    fechada.transporte = AutoridadeFalsa::Transporte::Fechado;
    Cenario paralisada;
    paralisada.cStat = 108;
    paralisada.xMotivo = QStringLiteral("Servico Paralisado Momentaneamente (curto prazo)");
    struct Falha {
        const char* nome;
        Cenario consulta;
        bool contingencia;
        QString causa;  // empty: the transport's own text after "a consulta da chave falhou: "
    };
    const Falha falhas[] = {
        {"conexão fechada", fechada, false, {}},
        {"conexão fechada, em contingência", fechada, true, {}},
        {"serviço paralisado", paralisada, false, QStringLiteral("a consulta da chave respondeu 108 - ") + paralisada.xMotivo},
        {"serviço paralisado, em contingência", paralisada, true,
         QStringLiteral("a consulta da chave respondeu 108 - ") + paralisada.xMotivo},
    };
    for (const Falha& f : falhas) {
        SCOPED_TRACE(f.nome);
        autoridade.roteirizar(S::Consulta, f.consulta);
        GerarNFCe g;
        const QString r = emitir(95, f.contingencia, &g);
        EXPECT_TRUE(g.notaPendente);
        if (f.causa.isEmpty())
            EXPECT_TRUE(r.startsWith(inicio + QStringLiteral("a consulta da chave falhou: ")) && r.endsWith(fim)) << r.toStdString();
        else
            EXPECT_EQ(r, inicio + f.causa + fim);
        EXPECT_EQ(pendente(95), k);
        EXPECT_EQ(chave(95), QString());
        EXPECT_EQ(contador(), 41);
        EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
        EXPECT_EQ(ReciboContado::impressos, 0);
        EXPECT_TRUE(offline().isEmpty());
    }
    GerarNFCe g;
    EXPECT_EQ(emitir(95, false, &g), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + k);
    EXPECT_FALSE(g.notaPendente);
    EXPECT_EQ(protocolo(95), protocoloDaChave(k));
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(ReciboContado::impressos, 1);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
}

// A terminal killed while it waits for an answer the authority will never give, its note authorised.
// Another terminal, without the note's file, leaves the sale to it and issues nothing; the terminal
// started again (its folder) finds the note by its query and the sale takes it. The next sale takes
// the next number.
TEST_F(NumeracaoNFCe, MortoEsperandoARespostaDeNotaAutorizada)
{
    autoridade.SituacaoPelasNotas(true);
    criarVenda(100, {{1, "1", "10.00"}}, {{1, "10.00"}});
    criarVenda(101, {{1, "1", "10.00"}}, {{1, "10.00"}});
    Cenario lenta;
    lenta.transporte = AutoridadeFalsa::Transporte::Lento;
    autoridade.roteirizar(S::Autorizacao, lenta);
    auto t = terminal(100);
    QElapsedTimer espera;
    espera.start();
    while (autoridade.pedidos(S::Autorizacao).isEmpty() && espera.elapsed() < 90000)
        QThread::msleep(50);
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    t->kill();
    t->waitForFinished(30000);
    const QString k = pendente(100);
    ASSERT_EQ(k.size(), 44);
    EXPECT_EQ(chave(100), QString());
    EXPECT_EQ(contador(), 41);

    const QString esteTerminal = NomeComputador().left(100);
    {
        QTemporaryDir pastaB;
        ASSERT_TRUE(pastaB.isValid());
        QDir().mkpath(pastaB.filePath(QStringLiteral("CONF")));
        ASSERT_TRUE(QFile::copy(config(), pastaB.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"))));
        plat::DefinirPastaPrograma(pastaB.path());
        DefinirNomeComputador(QStringLiteral("CAIXA02"));
        const auto depois = qScopeGuard([this] {
            DefinirNomeComputador(QString());
            plat::DefinirPastaPrograma(pasta.path());
        });
        EXPECT_EQ(emitir(100), QStringLiteral("false -1 A NFC-e desta venda (chave %1) está pendente no terminal %2, que tem o "
                                              "arquivo dela, e ainda não foi gravada na venda. Conclua o fechamento no terminal "
                                              "%2; nenhuma outra NFC-e foi emitida.")
                                   .arg(k, esteTerminal));
        EXPECT_EQ(pendente(100), k);
        EXPECT_EQ(contador(), 41);
    }

    EXPECT_EQ(emitir(100), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + k);
    EXPECT_EQ(chave(100), k);
    EXPECT_EQ(numeroCupom(100), 42);
    EXPECT_EQ(protocolo(100), protocoloDaChave(k));
    EXPECT_EQ(ReciboContado::impressos, 1);
    ASSERT_EQ(emitir(101).left(4), QStringLiteral("true"));
    EXPECT_EQ(numeroCupom(101), 43);
    EXPECT_EQ(contador(), 43);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
}

// Before a closing on another route, the sale's pending key is resolved as an issue resolves it and
// nothing new is issued: none pending 0; no answer -1 with the reason, the key kept; the note
// authorised 1, the sale holding it and its receipt printed; a note that never reached the authority
// is sent as it was (none of the sale can turn up later) and is the sale's.
TEST_F(NumeracaoNFCe, PendenteResolvidaSemEmitir)
{
    autoridade.SituacaoPelasNotas(true);
    criarVenda(110, {{1, "1", "10.00"}}, {{1, "10.00"}});
    GerarNFCe nenhuma;
    EXPECT_EQ(nenhuma.ResolverPendente(110, 1), 0);
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    EXPECT_EQ(contador(), 41);

    const QString k = enviadaSemResposta(111, false);
    ASSERT_EQ(k.size(), 44);
    Cenario fechada;
    fechada.transporte = AutoridadeFalsa::Transporte::Fechado;
    autoridade.roteirizar(S::Consulta, fechada);
    GerarNFCe semResposta;
    EXPECT_EQ(semResposta.ResolverPendente(111, 1), -1);
    EXPECT_TRUE(semResposta.notaPendente);
    EXPECT_TRUE(semResposta.mensagem.startsWith(
        QStringLiteral("A NFC-e desta venda (chave %1) não pôde ser resolvida agora: foi enviada à SEFAZ sem resposta, e a "
                       "consulta da chave falhou: ")
            .arg(k)))
        << semResposta.mensagem.toStdString();
    EXPECT_EQ(pendente(111), k);
    EXPECT_EQ(chave(111), QString());

    GerarNFCe autorizada;
    EXPECT_EQ(autorizada.ResolverPendente(111, 1), 1);
    EXPECT_EQ(chave(111), k);
    EXPECT_EQ(protocolo(111), protocoloDaChave(k));
    EXPECT_EQ(ReciboContado::impressos, 1);
    EXPECT_EQ(contador(), 42);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);

    const QString n = enviadaSemResposta(112, true);
    ASSERT_EQ(n.size(), 44);
    GerarNFCe reenviada;
    EXPECT_EQ(reenviada.ResolverPendente(112, 1), 1);
    EXPECT_EQ(chave(112), n);
    EXPECT_EQ(protocolo(112), protocoloDaChave(n));
    EXPECT_EQ(contador(), 43);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 3);
}

// An offline note whose write-back fails again at the sale's next issue stays the sale's one: the
// issue is refused, no second offline note signed, and once the database takes it the sale has it.
TEST_F(NumeracaoNFCe, ContingenciaNaoGravadaNaoGanhaOutraNota)
{
    criarVenda(120, {{1, "1", "10.00"}}, {{1, "10.00"}});
    const QString k = offlineNaoGravada(120);
    ASSERT_EQ(k.size(), 44);
    ASSERT_EQ(offline().size(), 1);

    GerarNFCe g;
    const QString recusa = emitir(120, true, &g);
    EXPECT_TRUE(g.notaPendente);
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("false -1 A NFC-e desta venda (chave %1), emitida em contingência neste "
                                                 "terminal, não pôde ser gravada na venda agora: foi encontrada, mas não gravada na "
                                                 "venda: ")
                                      .arg(k)))
        << recusa.toStdString();
    EXPECT_TRUE(recusa.contains(QLatin1String("disco cheio")));
    EXPECT_TRUE(recusa.endsWith(QStringLiteral(".\r\n\r\nA venda continua com essa chave pendente e nenhuma outra NFC-e foi "
                                               "emitida para ela. Feche a venda de novo: a nota será gravada nela.")));
    EXPECT_EQ(pendente(120), k);
    EXPECT_EQ(offline().size(), 1);
    EXPECT_EQ(contador(), 41);

    falharGravacao(false);
    EXPECT_EQ(emitir(120, true), QStringLiteral("true 0 NFC-e já emitida para esta venda: ") + k);
    EXPECT_EQ(chave(120), k);
    EXPECT_EQ(offline().size(), 1);
    EXPECT_EQ(contador(), 42);
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
}
