// The SAT operations on the tests' fake SAT device, with session numbers from the database's cycle:
// through the device library, a sale authorised, cancelled and looked up by its session, the library
// loaded for each operation and released after it; through the MF-e (the fake Integrador in front of
// the same device), one TNotaFiscal whose sale goes through the run's Integrador and whose card-payment
// call goes through its own, each under a session of its own, and the run's Integrador given back its
// handlers when the TNotaFiscal goes.
#include "ConfigSAT.h"
#include "NotaFiscal.h"

#include <BancoTeste.h>
#include <ConfigArquivo.h>
#include <DispositivoMFeFalso.h>
#include <IntegradorFalsoTeste.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <SATFalso.h>
#include <VFPe.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATMFe_integrador_XML.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::BancoTeste;

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}

QString Ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<ausente>");
}

// Whether the fake device's library is mapped into this process now.
bool BibliotecaCarregada()
{
    return Ler(QStringLiteral("/proc/self/maps")).contains(QStringLiteral("libfake_sat.so"));
}

TObjetoJSON Venda()
{
    TObjetoJSON item;
    for (const auto& [k, v] : std::vector<std::pair<const char*, TValorJSON>>{
             {"Prod_Codigo", "101"}, {"Prod_Descricao", "X-BURGUER"}, {"Prod_NCM", "21069090"}, {"Prod_CFOP", "5102"},
             {"Prod_Unidade", "UN"}, {"Prod_Quantidade", 2}, {"Prod_Unitario", plat::Decimal::deTexto(u"12.50")},
             {"Prod_ArredTrunc", "A"}, {"ICMS_Origem", "0"}, {"ICMS_CSTCSOSN", "102"}, {"PIS_CST", "49"},
             {"COFINS_CST", "49"}, {"codigo_anp", ""}})
        item.AddPair(QString::fromUtf8(k), v);
    TObjetoJSON pagamento;
    pagamento.AddPair(QStringLiteral("formaPagto"), 1)
        .AddPair(QStringLiteral("valor"), plat::Decimal::deTexto(u"25.00"))
        .AddPair(QStringLiteral("admCartao"), 0);
    TObjetoJSON venda;
    venda.AddPair(QStringLiteral("NumeroCaixa"), 1)
        .AddPair(QStringLiteral("Ambiente"), "H")
        .AddPair(QStringLiteral("Emit_CNPJ"), "11222333000181")
        .AddPair(QStringLiteral("Emit_InscEst"), "111111111111")
        .AddPair(QStringLiteral("Emit_RegTrib"), 1)
        .AddPair(QStringLiteral("totCFe"), plat::Decimal::deTexto(u"25.00"))
        .AddPair(QStringLiteral("SecProdutos"), std::vector<TValorJSON>{TValorJSON(item)})
        .AddPair(QStringLiteral("SecFormasPagtos"), std::vector<TValorJSON>{TValorJSON(pagamento)});
    return venda;
}

// The device's clock: 17/03/2026 14:30:00, the day every operation here is made on.
const QDateTime kAgora(QDate(2026, 3, 17), QTime(14, 30, 0));

class NotaFiscalNoSATFalso : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        banco = std::make_unique<BancoTeste>();
        const QString cfg = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 0, cfg);
        GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0.08"), cfg);
        GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"), cfg);
        GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(satfalso::CaminhoBiblioteca()), cfg);
        GravarConfigTexto(QStringLiteral("EDASSSWH"), QStringLiteral("ASSINATURA-SECRETA-DO-AC"), cfg);
        GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"), cfg);
    }
    void TearDown() override
    {
        FinalizarConfiguracaoSAT();
        plat::DefinirRelogio(nullptr);
        banco.reset();
        plat::DefinirPastaPrograma(QString());
    }

    QString raiz() const { return QDir(pasta.path()).absolutePath() + QLatin1Char('/'); }
    QString cfg() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    QStringList chamadas() const
    {
        QStringList l;
        for (const satfalso::TChamada& c : dispositivo.Chamadas())
            l << QStringLiteral("%1 %2").arg(QString::fromStdString(c.funcao)).arg(c.sessao);
        return l;
    }

    QTemporaryDir pasta;
    std::unique_ptr<BancoTeste> banco;
    satfalso::TSATFalso dispositivo;
};

class NotaFiscalPelaBiblioteca : public NotaFiscalNoSATFalso {
protected:
    void SetUp() override
    {
        NotaFiscalNoSATFalso::SetUp();
        plat::DefinirRelogio(&relogio);
        IniciarConfiguracaoSAT();
    }
    plat::RelogioManual relogio{kAgora.addSecs(60)};
};

// Authorised, cancelled and looked up, each operation on a TNotaFiscal of its own that loads the
// library and lets it go.
TEST_F(NotaFiscalPelaBiblioteca, AutorizaCancelaEConsulta)
{
    ASSERT_FALSE(BibliotecaCarregada());
    QList<int> observadas;
    const TObjetoJSON venda = TNotaFiscal::Transmitir(opAutorizar, Venda(), [&](int sessao) {
        EXPECT_TRUE(BibliotecaCarregada());
        observadas << sessao;
    });
    EXPECT_FALSE(BibliotecaCarregada());
    const QString chave = QString::fromStdString(dispositivo.ChaveUltimaVenda());
    ASSERT_EQ(chave.size(), 44) << s(venda.ToJSON());
    // The sessions of the shared cycle: the status query, then the sale.
    EXPECT_EQ(chamadas(), (QStringList{"ConsultarStatusOperacional 1", "EnviarDadosVenda 2"}));
    EXPECT_EQ(observadas, QList<int>{2});
    const QString arquivoVenda = raiz() + QStringLiteral("CFeVenda/2026/03/CFe") + chave + QStringLiteral(".xml");
    const QString xmlVenda = Ler(arquivoVenda);
    EXPECT_TRUE(xmlVenda.contains(QStringLiteral("Id=\"CFe") + chave)) << s(xmlVenda);
    EXPECT_EQ(s(venda.ToJSON()),
              s(QStringLiteral("{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":2,\"codigoDeRetorno\":6000,"
                               "\"mensagem\":\"Emitido com sucesso + conteúdo notas.\",\"serieSAT\":\"900004019\",\"XML\":")
                + TValorJSON(LerValorJSON(venda, QStringLiteral("XML"))).ToJSON() + QStringLiteral(",\"Chave\":\"")
                + chave + QStringLiteral("\"}")));
    EXPECT_TRUE(LerValorJSON(venda, QStringLiteral("XML")).contains(QStringLiteral("<nCFe>000001</nCFe>")));
    // The route log has the device's document with the application's signature masked.
    const QString log = Ler(ConfigSAT().PastaLogSAT + QStringLiteral("ServerSAT_17032026.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("autorizarSAT    JSON RETORNO = ")));
    EXPECT_FALSE(log.contains(QStringLiteral("ASSINATURA-SECRETA-DO-AC")));

    TObjetoJSON pedido;
    pedido.AddPair(QStringLiteral("Ambiente"), "H")
        .AddPair(QStringLiteral("NumeroCaixa"), 1)
        .AddPair(QStringLiteral("Emit_CNPJ"), "11222333000181")
        .AddPair(QStringLiteral("DataHoraEmissao"), "17/03/2026 14:30:00")
        .AddPair(QStringLiteral("ChaveAut"), QStringLiteral("CFe") + chave)
        .AddPair(QStringLiteral("Dest_CNPJCPF"), "");
    dispositivo.LimparChamadas();
    const TObjetoJSON canc = TNotaFiscal::Transmitir(opCancelar, pedido);
    EXPECT_FALSE(BibliotecaCarregada());
    EXPECT_EQ(chamadas(), (QStringList{"ConsultarStatusOperacional 3", "CancelarUltimaVenda 4"}));
    EXPECT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
    EXPECT_EQ(LerValorJSON(canc, QStringLiteral("codigoDeRetorno")), QStringLiteral("7000")) << s(canc.ToJSON());
    // The sale's file, found in the month of its emission, travels whole with the cancellation.
    EXPECT_EQ(s(LerValorJSON(canc, QStringLiteral("XML_Aut"))), s(xmlVenda));
    const QString chaveCanc = LerValorJSON(canc, QStringLiteral("Chave"));
    EXPECT_EQ(chaveCanc.size(), 44);
    EXPECT_NE(chaveCanc, chave);
    EXPECT_EQ(s(canc.ToJSON()),
              s(QStringLiteral("{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":4,\"codigoDeRetorno\":7000,\"mensagem\":"
                               "\"Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.\",\"serieSAT\":\"900004019\","
                               "\"XML\":")
                + TValorJSON(LerValorJSON(canc, QStringLiteral("XML"))).ToJSON() + QStringLiteral(",\"XML_Aut\":")
                + TValorJSON(xmlVenda).ToJSON() + QStringLiteral(",\"Chave\":\"") + chaveCanc + QStringLiteral("\"}")));
    EXPECT_TRUE(QFile::exists(raiz() + QStringLiteral("CFeCanc/2026/03/CANC_CFe") + chave + QStringLiteral(".xml")));

    // The sale's session looked up: the device's kept answer, the sale's document.
    TObjetoJSON consulta;
    consulta.AddPair(QStringLiteral("Ambiente"), "H").AddPair(QStringLiteral("numSessao"), 2);
    dispositivo.LimparChamadas();
    const TObjetoJSON r = TNotaFiscal::Transmitir(opConsultar, consulta);
    EXPECT_FALSE(BibliotecaCarregada());
    EXPECT_EQ(chamadas(), (QStringList{"ConsultarStatusOperacional 5", "ConsultarNumeroSessao 6"}));
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("numeroSessao")), QStringLiteral("2"));
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("codigoDeRetorno")), QStringLiteral("6000"));
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("Chave")), chave);
    EXPECT_EQ(s(LerValorJSON(r, QStringLiteral("XML"))), s(LerValorJSON(venda, QStringLiteral("XML"))));

    // The cancellation's session looked up: its document, and the sale's file with it.
    TObjetoJSON consultaCanc;
    consultaCanc.AddPair(QStringLiteral("Ambiente"), "H").AddPair(QStringLiteral("numSessao"), 4);
    const TObjetoJSON rc = TNotaFiscal::Transmitir(opConsultar, consultaCanc);
    EXPECT_EQ(LerValorJSON(rc, QStringLiteral("codigoDeRetorno")), QStringLiteral("7000")) << s(rc.ToJSON());
    EXPECT_EQ(LerValorJSON(rc, QStringLiteral("Chave")), chaveCanc);
    EXPECT_EQ(s(LerValorJSON(rc, QStringLiteral("XML_Aut"))), s(xmlVenda));
}

// A cancellation of a sale that is not the device's last one: the device refuses it (a failure
// code is still a response) and the request is kept for support.
TEST_F(NotaFiscalPelaBiblioteca, CancelamentoRecusadoPeloDispositivo)
{
    TNotaFiscal::Transmitir(opAutorizar, Venda());
    const QString outra = QStringLiteral("35260316716114000172590009000040190000019999");
    TObjetoJSON pedido;
    pedido.AddPair(QStringLiteral("Ambiente"), "H")
        .AddPair(QStringLiteral("NumeroCaixa"), 1)
        .AddPair(QStringLiteral("Emit_CNPJ"), "11222333000181")
        .AddPair(QStringLiteral("DataHoraEmissao"), "17/03/2026 14:30:00")
        .AddPair(QStringLiteral("ChaveAut"), QStringLiteral("CFe") + outra);
    const TObjetoJSON r = TNotaFiscal::Transmitir(opCancelar, pedido);
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("codigoDeRetorno")), QStringLiteral("7002")) << s(r.ToJSON());
    EXPECT_EQ(LerValorJSON(r, QStringLiteral("mensagem")), QStringLiteral("Cupom inválido."));
    EXPECT_FALSE(r.Contem(QStringLiteral("XML_Aut")));
    EXPECT_FALSE(dispositivo.Estado().ultimaVendaCancelada);
    EXPECT_TRUE(QFile::exists(raiz() + QStringLiteral("Log/LogVoza/CFe") + outra + QStringLiteral("_cancelamento.xml")));
}

// The MF-e terminal: the fake Integrador answers both Integradores in the MF-e folders, its MF-e being
// the same fake device.
class NotaFiscalPeloIntegrador : public NotaFiscalNoSATFalso {
protected:
    void SetUp() override
    {
        NotaFiscalNoSATFalso::SetUp();
        GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, cfg());
        GravarConfigTexto(QStringLiteral("EDMFEINPUT"), raiz() + QStringLiteral("Integrador/Input"), cfg());
        GravarConfigTexto(QStringLiteral("EDMFEOUTPUT"), raiz() + QStringLiteral("Integrador/Output"), cfg());
        falso = std::make_unique<TIntegradorFalsoTeste>(raiz() + QStringLiteral("Integrador/Input/"),
                                                        raiz() + QStringLiteral("Integrador/Output/"));
        mfe = std::make_unique<TDispositivoMFeFalso>(QString::fromStdString(satfalso::CaminhoBiblioteca()));
        falso->Dispositivo = [this](const TPedidoIntegradorTeste& p) { return mfe->Responder(p); };
        relogio = std::make_unique<RelogioIntegradorTeste>(kAgora, *falso);
        // Another suite of this program may have replaced the registered driver.
        RegistrarDriverMFeIntegrador();
        IniciarConfiguracaoSAT();
    }
    void TearDown() override
    {
        FinalizarConfiguracaoSAT();
        relogio.reset();
        mfe.reset();
        falso.reset();
        NotaFiscalNoSATFalso::TearDown();
    }
    TPedidoIntegradorTeste Ultimo() const { return falso->Pedidos().value(falso->Pedidos().size() - 1); }

    std::unique_ptr<TIntegradorFalsoTeste> falso;
    std::unique_ptr<TDispositivoMFeFalso> mfe;
    std::unique_ptr<RelogioIntegradorTeste> relogio;
};

TEST_F(NotaFiscalPeloIntegrador, VendaNoGlobalEPagamentoNoProprioComSessoesProprias)
{
    QStringList logGlobal;
    IntegradorGlobal().OnGravarLog = [&](const QString& linha, bool& tratado) {
        logGlobal << linha;
        tratado = true;
    };
    {
        TNotaFiscal nota;
        // The status query went through the run's Integrador under the component's session.
        ASSERT_EQ(falso->Pedidos().size(), 1);
        EXPECT_EQ(Ultimo().metodo, QStringLiteral("ConsultarStatusOperacional"));
        EXPECT_EQ(Ultimo().identificador, 1);
        auto* driver = dynamic_cast<TVOZaSATMFe_integrador_XML*>(&nota.FVOZaSat->SAT());
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->Integrador(), &IntegradorGlobal());
        EXPECT_EQ(nota.FVOZaSat->Integrador(), nota.FVOZaIntegrador.get());

        const TObjetoJSON venda = nota.autorizarSAT(Venda());
        EXPECT_EQ(LerValorJSON(venda, QStringLiteral("tipo_fiscal")), QStringLiteral("MFE"));
        EXPECT_EQ(LerValorJSON(venda, QStringLiteral("codigoDeRetorno")), QStringLiteral("6000")) << s(venda.ToJSON());
        const TPedidoIntegradorTeste pedidoVenda = Ultimo();
        EXPECT_EQ(pedidoVenda.componente, QStringLiteral("MF-e"));
        EXPECT_EQ(pedidoVenda.metodo, QStringLiteral("EnviarDadosVenda"));
        EXPECT_EQ(pedidoVenda.identificador, 2);
        EXPECT_EQ(pedidoVenda.Parametro(QStringLiteral("numeroSessao")), QStringLiteral("2"));
        EXPECT_EQ(LerValorJSON(venda, QStringLiteral("numeroSessao")), QStringLiteral("2"));
        EXPECT_TRUE(QFile::exists(raiz() + QStringLiteral("MFE/MFEVenda/2026/03/CFe")
                                  + QString::fromStdString(dispositivo.ChaveUltimaVenda()) + QStringLiteral(".xml")));
        // While the TNotaFiscal lives the run's Integrador sends under the component's session and
        // logs into the component's log.
        EXPECT_EQ(IntegradorGlobal().GerarNumeroSessao(), 2);
        EXPECT_TRUE(logGlobal.isEmpty());

        // The card-payment call on the component's own Integrador draws a session of its own.
        TVerificarStatusValidador verificar;
        verificar.ChaveAcessoValidador = QStringLiteral("A1B2C3D4-0000-4F83-A2E7-000000000001");
        verificar.IDFila = 1674068;
        verificar.CNPJ = QStringLiteral("11222333000181");
        const auto resposta = nota.FVOZaIntegrador->VerificarStatusValidador(verificar);
        ASSERT_TRUE(resposta);
        EXPECT_EQ(resposta->IDFila, 1674068);
        EXPECT_EQ(verificar.Identificador, 3);
        const TPedidoIntegradorTeste pedidoPagamento = Ultimo();
        EXPECT_EQ(pedidoPagamento.componente, QStringLiteral("VFP-e"));
        EXPECT_EQ(pedidoPagamento.identificador, 3);
        EXPECT_EQ(pedidoPagamento.arquivo, QStringLiteral("verificarstatusvalidador-3.xml"));
        // The component's session is still the sale's.
        EXPECT_EQ(nota.FVOZaSat->numeroSessao(), 2);
    }
    // Freed: the run's Integrador draws from the cycle again and logs where it did before.
    EXPECT_EQ(IntegradorGlobal().GerarNumeroSessao(), 4);
    IntegradorGlobal().DoLog(QStringLiteral("linha de depois"));
    EXPECT_EQ(logGlobal, QStringList{QStringLiteral("linha de depois")});
}

// The whole operation on the MF-e: the sale and its cancellation, with the MF-e's folders.
TEST_F(NotaFiscalPeloIntegrador, TransmitirAutorizaECancela)
{
    const TObjetoJSON venda = TNotaFiscal::Transmitir(opAutorizar, Venda());
    ASSERT_EQ(LerValorJSON(venda, QStringLiteral("codigoDeRetorno")), QStringLiteral("6000")) << s(venda.ToJSON());
    const QString chave = QString::fromStdString(dispositivo.ChaveUltimaVenda());
    const QString arquivoVenda = raiz() + QStringLiteral("MFE/MFEVenda/2026/03/CFe") + chave + QStringLiteral(".xml");
    ASSERT_TRUE(QFile::exists(arquivoVenda));
    TObjetoJSON pedido;
    pedido.AddPair(QStringLiteral("Ambiente"), "H")
        .AddPair(QStringLiteral("NumeroCaixa"), 1)
        .AddPair(QStringLiteral("Emit_CNPJ"), "11222333000181")
        .AddPair(QStringLiteral("DataHoraEmissao"), "17/03/2026 14:30:00")
        .AddPair(QStringLiteral("ChaveAut"), QStringLiteral("CFe") + chave);
    const TObjetoJSON canc = TNotaFiscal::Transmitir(opCancelar, pedido);
    EXPECT_EQ(LerValorJSON(canc, QStringLiteral("tipo_fiscal")), QStringLiteral("MFE"));
    EXPECT_EQ(LerValorJSON(canc, QStringLiteral("codigoDeRetorno")), QStringLiteral("7000")) << s(canc.ToJSON());
    EXPECT_EQ(s(LerValorJSON(canc, QStringLiteral("XML_Aut"))), s(Ler(arquivoVenda)));
    EXPECT_EQ(Ultimo().metodo, QStringLiteral("CancelarUltimaVenda"));
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("chave")), chave);
    EXPECT_TRUE(QFile::exists(raiz() + QStringLiteral("MFE/MFECancelamento/2026/03/CANC_CFe") + chave + QStringLiteral(".xml")));
    // Every exchange under its own number of the cycle: status, sale, status, cancellation.
    QList<int> sessoes;
    for (const TPedidoIntegradorTeste& p : falso->Pedidos())
        sessoes << p.identificador;
    EXPECT_EQ(sessoes, (QList<int>{1, 2, 3, 4}));
}

}  // namespace
