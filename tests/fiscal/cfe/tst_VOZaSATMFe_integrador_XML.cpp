// The MF-e driver against the fake Integrador, whose MF-e is the fake SAT device library: each
// command's method and parameters (ConsultarSAT with the session only, an empty activation code left
// out, the key's digits, compacted documents, the codes of TrocarCodigoDeAtivacao), the request's
// identifier, its numeroSessao and the answer's session all the component's, a sale and its
// cancellation end to end, the Integrador's handlers given back when the model changes, and the four
// card-payment calls inside the component's command frame.
#include "CFeTeste.h"

#include <DispositivoMFeFalso.h>
#include <IntegradorFalsoTeste.h>
#include <SATFalso.h>
#include <VFPe.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATErro.h>
#include <VOZaSATMFe_integrador_XML.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cfeteste;

namespace {

const QString kChave = QStringLiteral("35260311222333000181590009000040190000010006");

class MFeIntegrador : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        integrador = std::make_unique<TVOZaIntegrador>();
        falso = std::make_unique<TIntegradorFalsoTeste>(integrador->PastaInput(), integrador->PastaOutput());
        mfe = std::make_unique<TDispositivoMFeFalso>(QString::fromStdString(satfalso::CaminhoBiblioteca()));
        falso->Dispositivo = [this](const TPedidoIntegradorTeste& p) { return mfe->Responder(p); };
        relogio = std::make_unique<RelogioIntegradorTeste>(QDateTime(QDate(2026, 3, 17), QTime(14, 30, 0)), *falso);
        sat = std::make_unique<TVOZaSAT>();
        sat->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        sat->OnGetcodigoDeAtivacao = [this](QByteArray& c) { c = codigo; };
        sat->OnGetsignAC = [](QByteArray& c) { c = "SIGNAC-SECRETO-DO-APLICATIVO"; };
        sat->Config().PaginaDeCodigo = 65001;
        sat->Config().ide_CNPJ = QStringLiteral("16716114000172");
        sat->Config().emit_CNPJ = QStringLiteral("11222333000181");
        sat->Config().emit_IE = QStringLiteral("111111111111");
        sat->Config().ide_numeroCaixa = 1;
        sat->SetIntegrador(integrador.get());
        // Another suite of this program may have replaced the registered driver.
        RegistrarDriverMFeIntegrador();
        sat->SetModelo(mfe_Integrador_XML);
    }
    void TearDown() override
    {
        sat.reset();
        relogio.reset();
        falso.reset();
        mfe.reset();
        integrador.reset();
        plat::DefinirPastaPrograma(QString());
    }

    TPedidoIntegradorTeste Ultimo() const { return falso->Pedidos().value(falso->Pedidos().size() - 1); }

    void NovaVenda()
    {
        sat->InicializaCFe();
        vovCFe::TCFe modelo;
        Venda(modelo);
        sat->CFe().Dest.CNPJCPF = modelo.Dest.CNPJCPF;
        for (int i = 0; i < modelo.Det.Count(); ++i)
            sat->CFe().Det.Add()->Assign(modelo.Det[i]);
        for (int i = 0; i < modelo.Pagto.Count(); ++i)
            sat->CFe().Pagto.Add()->Assign(modelo.Pagto[i]);
    }

    QTemporaryDir pasta;
    satfalso::TSATFalso dispositivo;
    std::unique_ptr<TVOZaIntegrador> integrador;
    std::unique_ptr<TIntegradorFalsoTeste> falso;
    std::unique_ptr<TDispositivoMFeFalso> mfe;
    std::unique_ptr<RelogioIntegradorTeste> relogio;
    std::unique_ptr<TVOZaSAT> sat;
    QByteArray codigo = "12345678";
    QStringList log;
};

}  // namespace

// Each command: its method (never with "H") and its parameters after the session, in order.
TEST_F(MFeIntegrador, MetodosEParametros)
{
    sat->Config().ide_tpAmb = taHomologacao;
    TVOZaSATClass& d = sat->SAT();
    EXPECT_EQ(d.ModeloStr(), QStringLiteral("MFe_Integrador_XML"));
    struct Caso {
        std::function<void()> comando;
        const char* metodo;
        QStringList parametros;
    };
    const QStringList cod = {QStringLiteral("codigoDeAtivacao")};
    const Caso casos[] = {
        {[&] { d.AssociarAssinatura("11222333000181", "ASSINATURA"); }, "AssociarAssinatura",
         cod + QStringList{QStringLiteral("cnpjValue"), QStringLiteral("assinaturaCNPJs")}},
        {[&] { d.AtivarSAT(1, "11222333000181", 35); }, "AtivarMFe",
         QStringList{QStringLiteral("subComando")} + cod + QStringList{QStringLiteral("CNPJ"), QStringLiteral("cUF")}},
        {[&] { d.AtualizarSoftwareSAT(); }, "AtualizarSoftwareMFe", cod},
        {[&] { d.BloquearSAT(); }, "BloquearMFe", cod},
        {[&] { d.CancelarUltimaVenda("CFe" + kChave.toLatin1(), "<CFeCanc/>"); }, "CancelarUltimaVenda",
         cod + QStringList{QStringLiteral("chave"), QStringLiteral("dadosCancelamento")}},
        {[&] { d.ComunicarCertificadoICPBRASIL("CERT"); }, "ComunicarCertificadoICPBRASIL", cod + QStringList{QStringLiteral("certificado")}},
        {[&] { d.ConfigurarInterfaceDeRede("<config><tipoInter>ETHE</tipoInter></config>"); }, "ConfigurarInterfaceDeRedeMFE",
         cod + QStringList{QStringLiteral("dadosConfiguracao")}},
        {[&] { d.ConsultarNumeroSessao(55); }, "ConsultarNumeroSessao", cod + QStringList{QStringLiteral("cNumeroDeSessao")}},
        {[&] { d.ConsultarSAT(); }, "ConsultarMFe", {}},
        {[&] { d.ConsultarStatusOperacional(); }, "ConsultarStatusOperacional", cod},
        {[&] { d.DesbloquearSAT(); }, "DesbloquearMFe", cod},
        {[&] { d.EnviarDadosVenda("<CFe/>"); }, "EnviarDadosVenda",
         cod + QStringList{QStringLiteral("dadosVenda"), QStringLiteral("nrDocumento")}},
        {[&] { d.ExtrairLogs(); }, "ExtrairLogs", cod},
        {[&] { d.TesteFimAFim("<CFe/>"); }, "TesteFimAFim", cod + QStringList{QStringLiteral("dadosVenda")}},
        {[&] { d.TrocarCodigoDeAtivacao("", 1, "NOVO1234"); }, "TrocarCodigoDeAtivacao",
         cod + QStringList{QStringLiteral("opcao"), QStringLiteral("novoCodigo"), QStringLiteral("confNovoCodigo")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.metodo);
        caso.comando();
        const TPedidoIntegradorTeste p = Ultimo();
        EXPECT_EQ(p.componente, QStringLiteral("MF-e"));
        EXPECT_EQ(p.metodo, QString::fromLatin1(caso.metodo));
        EXPECT_EQ(p.Nomes(), QStringList{QStringLiteral("numeroSessao")} + caso.parametros);
        if (!caso.parametros.isEmpty() && caso.parametros.first() == QLatin1String("codigoDeAtivacao")) {
            EXPECT_EQ(p.Parametro(QStringLiteral("codigoDeAtivacao")), QStringLiteral("12345678"));
        }
    }
    // The values that are not plain copies.
    const QList<TPedidoIntegradorTeste> p = falso->Pedidos();
    EXPECT_EQ(p[1].Parametro(QStringLiteral("subComando")), QStringLiteral("1"));
    EXPECT_EQ(p[1].Parametro(QStringLiteral("cUF")), QStringLiteral("35"));
    EXPECT_EQ(p[4].Parametro(QStringLiteral("chave")), kChave);
    EXPECT_TRUE(p[4].texto.contains(QLatin1String("<Valor><![CDATA[<CFeCanc/>]]></Valor>")));
    EXPECT_TRUE(p[6].texto.contains(QLatin1String("<Valor><![CDATA[<config><tipoInter>ETHE</tipoInter></config>|||]]></Valor>")));
    EXPECT_EQ(p[7].Parametro(QStringLiteral("cNumeroDeSessao")), QStringLiteral("55"));
    EXPECT_EQ(p[11].Parametro(QStringLiteral("nrDocumento")), QString::number(sat->numeroSessao()));
    EXPECT_EQ(p[14].Parametro(QStringLiteral("opcao")), QStringLiteral("1"));
    EXPECT_EQ(p[14].Parametro(QStringLiteral("novoCodigo")), QStringLiteral("NOVO1234"));
    EXPECT_EQ(p[14].Parametro(QStringLiteral("confNovoCodigo")), QStringLiteral("NOVO1234"));

    // The emergency code given is the one sent.
    d.TrocarCodigoDeAtivacao("87654321", 2, "NOVO1234");
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("codigoDeAtivacao")), QStringLiteral("87654321"));
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("opcao")), QStringLiteral("2"));

    // No activation code: the parameter is left out.
    codigo.clear();
    d.BloquearSAT();
    EXPECT_EQ(Ultimo().Nomes(), QStringList{QStringLiteral("numeroSessao")});
}

// A document spread over indented lines reaches the Integrador as one line.
TEST_F(MFeIntegrador, Compactacao)
{
    struct Caso {
        QString entrada, saida;
    } casos[] = {
        {QStringLiteral("<CFe>\r\n   <infCFe>\n\t<ide/>  </infCFe>\r</CFe>"), QStringLiteral("<CFe><infCFe>\t<ide/></infCFe></CFe>")},
        {QStringLiteral("<a>x    y</a> <b/>"), QStringLiteral("<a>x y</a><b/>")},
        {QStringLiteral("  \n "), QStringLiteral(" \n ")},
        {QString(), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TVOZaSATMFe_integrador_XML::Compactar(c.entrada), c.saida) << c.entrada.toStdString();

    sat->SAT().EnviarDadosVenda("<CFe>\n  <infCFe versaoDadosEnt=\"0.08\">\n    <ide/>\n  </infCFe>\n</CFe>");
    EXPECT_TRUE(Ultimo().texto.contains(QLatin1String("<![CDATA[<CFe><infCFe versaoDadosEnt=\"0.08\"><ide/></infCFe></CFe>]]>")))
        << Ultimo().texto.toStdString();
}

// Through the component: the request's identifier, its numeroSessao and the answer's session are the
// component's session; a sale and its cancellation come back authorised from the fake MF-e.
TEST_F(MFeIntegrador, SessaoDoComponenteEVendaCompleta)
{
    sat->Inicializar();
    sat->ConsultarSAT();
    TPedidoIntegradorTeste p = Ultimo();
    EXPECT_EQ(p.identificador, sat->numeroSessao());
    EXPECT_EQ(p.Parametro(QStringLiteral("numeroSessao")), QString::number(sat->numeroSessao()));
    EXPECT_EQ(sat->Resposta().numeroSessao(), sat->numeroSessao());
    EXPECT_EQ(integrador->NumeroSessao(), sat->numeroSessao());
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));
    // The Integrador's log goes to the component's log.
    EXPECT_FALSE(log.filter(QStringLiteral("AguardaArqResposta, sessao: %1").arg(sat->numeroSessao())).isEmpty());

    NovaVenda();
    sat->EnviarDadosVenda();
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 6000) << sat->RespostaComando().toStdString();
    p = Ultimo();
    EXPECT_EQ(p.identificador, sat->numeroSessao());
    EXPECT_EQ(sat->Resposta().numeroSessao(), sat->numeroSessao());
    EXPECT_EQ(sat->CFe().infCFe.ID, QString::fromStdString(dispositivo.Estado().ultimaVendaChave));
    const QString venda = p.Parametro(QStringLiteral("dadosVenda"));
    EXPECT_FALSE(venda.contains(QLatin1Char('\n')));
    EXPECT_FALSE(venda.contains(QLatin1String("> <")));
    EXPECT_TRUE(venda.contains(QLatin1String("<signAC>SIGNAC-SECRETO-DO-APLICATIVO</signAC>")));
    // Neither the activation code nor the signature reaches the component's log.
    const QString todoLog = log.join(QLatin1Char('\n'));
    EXPECT_FALSE(todoLog.contains(QLatin1String("SIGNAC-SECRETO")));
    EXPECT_FALSE(todoLog.contains(QLatin1String("12345678")));

    sat->CancelarUltimaVenda();
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 7000) << sat->RespostaComando().toStdString();
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("chave")), QString::fromStdString(dispositivo.Estado().ultimaVendaChave));
    EXPECT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
}

// While the driver lives it holds the Integrador's two handlers; a change of model gives back the
// ones it found. Without an Integrador there is no MF-e driver.
TEST_F(MFeIntegrador, EventosDevolvidosNaTrocaDeModelo)
{
    sat->SetModelo(satNenhum);
    int sessoesAntigas = 0;
    QStringList logAntigo;
    integrador->OnGetNumeroSessao = [&](int& n) {
        ++sessoesAntigas;
        n = 321;
    };
    integrador->OnGravarLog = [&](const QString& linha, bool& tratado) {
        logAntigo << linha;
        tratado = true;
    };
    sat->SetModelo(mfe_Integrador_XML);
    sat->Inicializar();
    sat->ConsultarSAT();
    sat->DesInicializar();
    EXPECT_EQ(sessoesAntigas, 0);
    EXPECT_TRUE(logAntigo.isEmpty());
    EXPECT_EQ(Ultimo().identificador, sat->numeroSessao());

    sat->SetModelo(satDinamico_cdecl);
    int n = 0;
    integrador->OnGetNumeroSessao(n);
    EXPECT_EQ(n, 321);
    bool tratado = false;
    integrador->OnGravarLog(QStringLiteral("linha"), tratado);
    EXPECT_EQ(logAntigo, QStringList{QStringLiteral("linha")});

    TVOZaSAT semIntegrador;
    try {
        TVOZaSATMFe_integrador_XML driver(&semIntegrador);
        ADD_FAILURE() << "sem Integrador não há driver";
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente VOZaIntegrador não atribuido a VOZaSAT"));
    }
}

// An Integrador that never answers: the command fails with its error, and the component's frame is
// closed (it takes the next command).
TEST_F(MFeIntegrador, SemRespostaDoIntegrador)
{
    sat->Inicializar();
    falso->Padrao.nunca = true;
    try {
        sat->ConsultarSAT();
        ADD_FAILURE() << "deveria falhar";
    } catch (const EComandoIntegradorException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem Resposta do Integrador"));
    }
    EXPECT_FALSE(sat->AguardandoResposta());
    falso->Padrao.nunca = false;
    sat->ConsultarSAT();
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));
}

namespace {

const QString kChaveValidador = QStringLiteral("A1B2C3D4-0000-4F83-A2E7-000000000001");

}  // namespace

// The four card-payment calls are component commands: each draws a session of its own in the
// component's start (its method's name logged with it), the VFP-e request goes out under that
// session, and the frame closes with the answer's whole text. That text holds no "|" line, so it
// reads as session 0 and the log notes the mismatch; the validator's key never reaches the log.
TEST_F(MFeIntegrador, PagamentosNoQuadroDoComando)
{
    sat->Inicializar();
    falso->Validador.IDPagamento = 1674068;
    falso->Validador.IdRespostaFiscal = QStringLiteral("885471");
    TVOZaSATMFe_integrador_XML& driver = dynamic_cast<TVOZaSATMFe_integrador_XML&>(sat->SAT());

    struct Caso {
        const char* metodo;
        // Makes the call; returns the answer's XML after checking its fields.
        std::function<QString()> chamar;
        // The request's Identificador as the call left it.
        int* identificador;
    };
    TEnviarPagamento pagamento;
    pagamento.ChaveAcessoValidador = kChaveValidador;
    pagamento.ChaveRequisicao = QStringLiteral("26359854-5698-1365-9856-965478231456");
    pagamento.Estabelecimento = QStringLiteral("10");
    pagamento.SerialPOS = QStringLiteral("POS-1");
    pagamento.CNPJ = QStringLiteral("11222333000181");
    pagamento.ValorTotalVenda = plat::Decimal::deTexto(u"12.50");
    TVerificarStatusValidador verificar;
    verificar.ChaveAcessoValidador = kChaveValidador;
    verificar.IDFila = 1674068;
    verificar.CNPJ = QStringLiteral("11222333000181");
    TStatusPagamento status;
    status.ChaveAcessoValidador = kChaveValidador;
    status.IDFila = 1674068;
    status.ValorPagamento = plat::Decimal::deTexto(u"12.50");
    TRespostaFiscal fiscal;
    fiscal.ChaveAcessoValidador = kChaveValidador;
    fiscal.IDFila = 1674068;
    fiscal.ChaveAcesso = kChave;
    const Caso casos[] = {
        {"EnviarPagamento",
         [&] {
             const auto r = driver.EnviarPagamento(pagamento);
             EXPECT_EQ(r->IDPagamento, 1674068);
             EXPECT_EQ(r->StatusPagamento, QStringLiteral("Enviado"));
             return r->XML();
         },
         &pagamento.Identificador},
        {"VerificarStatusValidador",
         [&] {
             const auto r = driver.VerificarStatusValidador(verificar);
             EXPECT_EQ(r->CodigoPagamento, QStringLiteral("12846"));
             EXPECT_EQ(r->IDFila, 1674068);
             return r->XML();
         },
         &verificar.Identificador},
        {"EnviarStatusPagamento",
         [&] {
             const auto r = driver.EnviarStatusPagamento(status);
             EXPECT_EQ(r->Retorno, QStringLiteral("Status do pagamento recebido"));
             return r->XML();
         },
         &status.Identificador},
        {"RespostaFiscal",
         [&] {
             const auto r = driver.RespostaFiscal(fiscal);
             EXPECT_EQ(r->IdRespostaFiscal, QStringLiteral("885471"));
             return r->XML();
         },
         &fiscal.Identificador},
    };
    QList<int> sessoes;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.metodo);
        const QString metodo = QString::fromLatin1(caso.metodo);
        log.clear();
        const QString xml = caso.chamar();
        const int sessao = sat->numeroSessao();
        EXPECT_FALSE(sessoes.contains(sessao));
        sessoes << sessao;
        EXPECT_EQ(*caso.identificador, sessao);
        const TPedidoIntegradorTeste p = Ultimo();
        EXPECT_EQ(p.componente, QStringLiteral("VFP-e"));
        EXPECT_EQ(p.metodo, metodo);
        EXPECT_EQ(p.identificador, sessao);
        EXPECT_EQ(p.arquivo, metodo.toLower() + QStringLiteral("-%1.xml").arg(sessao));
        EXPECT_EQ(integrador->NumeroSessao(), sessao);
        EXPECT_EQ(sat->RespostaComando(), xml);
        EXPECT_FALSE(sat->AguardandoResposta());
        EXPECT_EQ(sat->Resposta().numeroSessao(), 0);
        const QString todoLog = log.join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(QStringLiteral("NumeroSessao: %1 - Comando: ").arg(sessao) + metodo)) << todoLog.toStdString();
        // The Integrador's own lines go to the component's log, the request's keys masked.
        EXPECT_TRUE(todoLog.contains(metodo + QStringLiteral("( <Integrador>"))) << todoLog.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("   ERRO: Sessao retornada pelo SAT [0], diferente da enviada [%1].").arg(sessao)))
            << todoLog.toStdString();
        EXPECT_FALSE(todoLog.contains(kChaveValidador));
        EXPECT_FALSE(todoLog.contains(pagamento.ChaveRequisicao));
    }
    // The next device command takes its own session again.
    sat->ConsultarSAT();
    EXPECT_FALSE(sessoes.contains(sat->numeroSessao()));
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));
}

// With session validation on, the finish asks the device for the payment call's session (the answer
// carries none), as for any device command; the MF-e never answered that session (the validator did),
// so the call fails with the component's message and its answer is not returned.
TEST_F(MFeIntegrador, PagamentoComValidacaoDeSessaoConsultaASessao)
{
    sat->Inicializar();
    sat->ValidarNumeroSessaoResposta = true;
    TRespostaFiscal fiscal;
    fiscal.ChaveAcessoValidador = kChaveValidador;
    TVOZaSATMFe_integrador_XML& driver = dynamic_cast<TVOZaSATMFe_integrador_XML&>(sat->SAT());
    try {
        driver.RespostaFiscal(fiscal);
        ADD_FAILURE() << "a sessão não é do MF-e";
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ERRO: SAT nao respondeu a sessao [%1]").arg(fiscal.Identificador));
    }
    const QList<TPedidoIntegradorTeste> pedidos = falso->Pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].metodo, QStringLiteral("RespostaFiscal"));
    EXPECT_EQ(pedidos[1].metodo, QStringLiteral("ConsultarNumeroSessao"));
    EXPECT_EQ(pedidos[1].Parametro(QStringLiteral("cNumeroDeSessao")), QString::number(fiscal.Identificador));
    EXPECT_FALSE(log.filter(QStringLiteral("Consultando Sessao [%1], tentativa: 1").arg(fiscal.Identificador)).isEmpty());
    EXPECT_FALSE(sat->AguardandoResposta());
}

// A payment call that raises: the frame closes with no answer (the component takes the next command)
// and the Integrador's error reaches the caller. A component not started sends nothing.
TEST_F(MFeIntegrador, PagamentoSemRespostaFechaOQuadro)
{
    TVOZaSATMFe_integrador_XML& driver = dynamic_cast<TVOZaSATMFe_integrador_XML&>(sat->SAT());
    TVerificarStatusValidador verificar;
    verificar.ChaveAcessoValidador = kChaveValidador;
    try {
        driver.VerificarStatusValidador(verificar);
        ADD_FAILURE() << "sem Inicializar";
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("VOZaSAT não foi inicializado corretamente"));
    }
    EXPECT_TRUE(falso->ArquivosVistos().isEmpty());

    sat->Inicializar();
    falso->Padrao.nunca = true;
    std::unique_ptr<TRespostaVerificarStatusValidador> r;
    try {
        r = driver.VerificarStatusValidador(verificar);
        ADD_FAILURE() << "deveria falhar";
    } catch (const EComandoIntegradorException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem Resposta do Integrador"));
    }
    EXPECT_FALSE(r);
    EXPECT_FALSE(sat->AguardandoResposta());
    EXPECT_TRUE(sat->RespostaComando().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("NumeroSessao: %1").arg(verificar.Identificador)));
    falso->Padrao.nunca = false;
    const auto depois = driver.VerificarStatusValidador(verificar);
    EXPECT_EQ(depois->CodigoAutorizacao, QStringLiteral("20551"));
}
