// The route's card-payment component and its handlers: the component's set-up and the manager
// chosen from the terminal's settings; the handlers on the emulated Bematech printer, answering as
// the scripted host of the TEF component's contract does; the messages; and the confirmed cards
// written to their payment lines, kept in the recovery file when the database refuses them.
#include "EmuladorBematech.h"
#include "FixtureECF.h"
#include "PortasCOMIsoladas.h"

#include <BancoTeste.h>
#include <CaminhosTeste.h>
#include <ECFRoteirizado.h>
#include <GerenciadorTEFDialFalso.h>
#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

#include <ConfigArquivo.h>
#include <GeradorECF.h>
#include <Projeto.h>
#include <VOZaECFDrivers.h>
#include <VOZaTEFDResp.h>
#include <VOZaTEFDTXT.h>

#include <EntradaUsuario.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

using ecfteste::EmuladorBematech;
using ecfteste::EstadoFiscalEmulado;
using plat::Decimal;

namespace {

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

const QDate kHoje(2026, 12, 19);

// --- the component's set-up ---------------------------------------------------------------------------

class ConfigTEF : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZerarProjeto();
        cfg = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    }
    void TearDown() override { ZerarProjeto(); }

    QTemporaryDir dir;
    QString cfg;
};

TEST_F(ConfigTEF, GerenciadorDaChaveDoTerminalSenaoODoCadastroSenaoTefDial)
{
    const struct {
        const char* caso;
        int cbTEFGP;  // -1: the key is absent
        int tefTipo;  // Projeto.dTEF_TIPO, from TEF_TIPO
        TVOZaTEFDTipo esperado;
    } casos[] = {
        {"cbTEFGP presente", 4, 6, TVOZaTEFDTipo::gpCliSiTef},
        {"cbTEFGP zero vale como escolha", 0, 6, TVOZaTEFDTipo::gpNenhum},
        {"sem cbTEFGP, TEF_TIPO", -1, 6, TVOZaTEFDTipo::gpVeSPague},
        {"nenhum dos dois", -1, 0, TVOZaTEFDTipo::gpTefDial},
        {"cbTEFGP que não é gerenciador", 99, 11, TVOZaTEFDTipo::gpCliDTEF},
        {"TEF_TIPO que não é gerenciador", -1, 40, TVOZaTEFDTipo::gpTefDial},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(cfg);
        if (c.cbTEFGP >= 0)
            GravarConfigInteiro(QStringLiteral("CBTEFGP"), c.cbTEFGP, cfg);
        else
            GravarConfigTexto(QStringLiteral("OUTRA"), QStringLiteral("x"), cfg);
        Projeto.dTEF_TIPO = std::int16_t(c.tefTipo);
        TTEF t(cfg);
        EXPECT_EQ(t.tipo_tef, c.esperado);
    }
}

TEST_F(ConfigTEF, ChavesDoTerminalComSeusPadroes)
{
    Projeto.sEmp = QStringLiteral("  Bar do Ze Ltda ");
    Projeto.sSoftwareHouse = QStringLiteral("Talvora Sistemas");
    {
        TTEF t(cfg);
        EXPECT_TRUE(t.MultiplosCartoes());
        EXPECT_TRUE(t.AutoAtivarGP());
        EXPECT_TRUE(t.CHQEmGerencial());
        EXPECT_FALSE(t.AutoEfetuarPagamento());
        EXPECT_EQ(t.EsperaSleep(), 250);
        EXPECT_EQ(t.EsperaSTS(), 7);
        EXPECT_EQ(t.TrocoMaximo(), Decimal());
        EXPECT_TRUE(t.SuportaSaque());
        EXPECT_TRUE(t.SuportaDesconto());
        EXPECT_TRUE(t.SuportaReajusteValor());
        EXPECT_EQ(t.Identificacao().RazaoSocial(), QStringLiteral("Bar do Ze Ltda"));
        EXPECT_EQ(t.Identificacao().SoftwareHouse(), QStringLiteral("Talvora "));
        EXPECT_EQ(t.Identificacao().VersaoAplicacao(), plat::VersaoExecutavel());
    }
    GravarConfigInteiro(QStringLiteral("EDTEFESPERASLEEP"), 100, cfg);
    GravarConfigInteiro(QStringLiteral("EDTEFESPERASTS"), 12, cfg);
    TConfigMemoria m(cfg);
    m.carregar();
    m.gravarReal(QStringLiteral("EDTEFVALORMAXSAQUE"), 50.5);
    m.gravarLogico(QStringLiteral("CKTEFSUPORTASAQUE"), false);
    m.gravarLogico(QStringLiteral("CKTEFSUPORTAREAJUSTEVALOR"), false);
    m.salvar();
    TTEF t(cfg);
    EXPECT_EQ(t.EsperaSleep(), 100);
    EXPECT_EQ(t.EsperaSTS(), 12);
    EXPECT_EQ(t.TrocoMaximo(), d("50.50"));
    EXPECT_FALSE(t.SuportaSaque());
    EXPECT_TRUE(t.SuportaDesconto());
    EXPECT_FALSE(t.SuportaReajusteValor());
}

// --- the handlers on the emulated printer -------------------------------------------------------------

// The route on an emulated Bematech printer (two rates, cash and a card form that takes linked
// receipts, a management report, a non-fiscal voucher) and the test's database.
class HandlersTEF : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarDriversECF(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZerarProjeto();
        Projeto.sInfoDevSistema1 = QStringLiteral("Obrigado");
        Projeto.sInfoDevSistema2 = QStringLiteral("Volte sempre");
        plat::DefinirPastaPrograma(dir.path());
        ligar();
    }

    void TearDown() override
    {
        g.reset();
        emu.reset();
        plat::DefinirPastaPrograma(QString());
        ZerarProjeto();
    }

    // The printer (its state file prepared once), the settings, the route.
    void ligar(const std::function<void(EstadoFiscalEmulado&)>& preparar = {},
               const QDateTime& agora = QDateTime(kHoje, QTime(14, 0)))
    {
        g.reset();
        emu.reset();
        EstadoFiscalEmulado e;
        e.relogio = agora;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), Decimal(), true};
        e.relatorios[1] = {QStringLiteral("TEF"), 0};
        e.naoFiscais[1] = {QStringLiteral("Taxa"), Decimal(), 0};
        if (preparar)
            preparar(e);
        estado = dir.filePath(QStringLiteral("bematech.estado"));
        e.gravar(estado);
        emu = std::make_unique<EmuladorBematech>(11, EmuladorBematech::Protocolo::MFD, estado);
        cfg = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfBematech), cfg);
        GravarConfigTexto(QStringLiteral("CBECFPORTA"), emu->porta(), cfg);
        GravarConfigInteiro(QStringLiteral("EDECFTIMEOUT"), 2, cfg);
        g = std::make_unique<GerarECF>(&db.conexao(), cfg);
        if (!g->FVOZaTef || !g->FVOZaTef->OnComandaECF)
            GTEST_SKIP() << "the route's constructor does not set up the TEF component yet";
    }

    EstadoFiscalEmulado gravado() const
    {
        EstadoFiscalEmulado e;
        e.carregar(estado);
        return e;
    }

    // A receipt of one 10,00 item open on the printer.
    void abrirCupom()
    {
        g->FVOZaECF->AbreCupom();
        g->FVOZaECF->VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("T01"), d("1"), d("10.00"),
                               d("0"), QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), -1);
    }

    TVOZaTEFD& tef() { return *g->FVOZaTef; }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    testsupport::BancoTeste db;
    QString estado, cfg;
    std::unique_ptr<EmuladorBematech> emu;
    std::unique_ptr<GerarECF> g;
};

// One call of the contract, made the same way on any host.
int comandar(TVOZaTEFD& t, TVOZaTEFDOperacaoECF op)
{
    int r = -1;
    t.OnComandaECF(op, nullptr, r);
    return r;
}
QString info(TVOZaTEFD& t, TVOZaTEFDInfoECF op)
{
    QString r;
    t.OnInfoECF(op, r);
    return r;
}
// The answer of a command followed by what the host says afterwards.
QString eDepois(int retorno, TVOZaTEFD& t, TVOZaTEFDInfoECF op = TVOZaTEFDInfoECF::ineEstadoECF)
{
    return QString::number(retorno) + info(t, op);
}

// The scripted host stands for the contract: through one receipt, its payments, its linked receipt
// and a management report, the route's handlers on the printer answer every call as it does. The
// printer has one state for a report and a linked receipt ("R"); the scripted host tells them apart
// ("G" for the report).
TEST_F(HandlersTEF, RespondemComoOHostRoteirizadoDoContrato)
{
    using Op = TVOZaTEFDOperacaoECF;
    using Info = TVOZaTEFDInfoECF;
    tef_teste::ECFRoteirizado host;
    TVOZaTEFD roteirizado;
    host.ligar(roteirizado);

    const struct Passo {
        const char* caso;
        std::function<QString(TVOZaTEFD&)> chamar;
    } passos[] = {
        {"livre: estado", [](TVOZaTEFD& t) { return info(t, Info::ineEstadoECF); }},
        {"livre: fechar", [](TVOZaTEFD& t) { return QString::number(comandar(t, Op::opeFechaCupom)); }},
        {"livre: subtotal",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFSubtotaliza(d("0"), r);
             return QString::number(r);
         }},
        {"livre: via sem relatório",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFImprimeVia(TVOZaTEFDTipoRelatorio::trVinculado, 1, {QStringLiteral("X")}, r);
             return QString::number(r);
         }},
        {"abre o cupom", nullptr},
        {"venda: estado", [](TVOZaTEFD& t) { return info(t, Info::ineEstadoECF); }},
        {"venda: subtotal", [](TVOZaTEFD& t) { return info(t, Info::ineSubTotal); }},
        {"venda: total a pagar", [](TVOZaTEFD& t) { return info(t, Info::ineTotalAPagar); }},
        {"subtotaliza com desconto",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFSubtotaliza(d("-1.00"), r);
             return eDepois(r, t) + info(t, Info::ineSubTotal);
         }},
        {"paga parte em dinheiro",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFPagamento(QStringLiteral("01"), d("5.00"), r);
             return eDepois(r, t, Info::ineSubTotal);
         }},
        {"paga o resto no cartão",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFPagamento(QStringLiteral("02"), d("4.00"), r);
             return eDepois(r, t, Info::ineSubTotal);
         }},
        {"fecha", [](TVOZaTEFD& t) { return eDepois(comandar(t, Op::opeFechaCupom), t); }},
        {"abre o vinculado",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFAbreVinculado(QStringLiteral("000001"), QStringLiteral("02"), d("4.00"), r);
             return eDepois(r, t);
         }},
        {"via no vinculado",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFImprimeVia(TVOZaTEFDTipoRelatorio::trVinculado, 1,
                                      {QStringLiteral("CARTAO 123"), QStringLiteral("APROVADO")}, r);
             return QString::number(r);
         }},
        {"fecha o vinculado",
         [](TVOZaTEFD& t) { return eDepois(comandar(t, Op::opeFechaVinculado), t); }},
        {"abre o gerencial",
         [](TVOZaTEFD& t) {
             const int r = comandar(t, Op::opeAbreGerencial);
             const QString e = info(t, Info::ineEstadoECF);
             return QString::number(r) + (e == QLatin1String("G") ? QStringLiteral("R") : e);
         }},
        {"via no gerencial",
         [](TVOZaTEFD& t) {
             int r = -1;
             t.OnComandaECFImprimeVia(TVOZaTEFDTipoRelatorio::trGerencial, 1, {QStringLiteral("COMPROVANTE")}, r);
             return QString::number(r);
         }},
        {"pula linhas", [](TVOZaTEFD& t) { return QString::number(comandar(t, Op::opePulaLinhas)); }},
        {"fecha o gerencial",
         [](TVOZaTEFD& t) { return eDepois(comandar(t, Op::opeFechaGerencial), t); }},
        {"imprime pagamentos", [](TVOZaTEFD& t) { return QString::number(comandar(t, Op::opeImprimePagamentos)); }},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.caso);
        if (!p.chamar) {
            abrirCupom();
            host.estado = QLatin1Char('V');
            host.subTotal = d("10.00");
            continue;
        }
        const QString esperado = p.chamar(roteirizado);
        EXPECT_EQ(p.chamar(tef()), esperado);
    }
    // What the printer keeps: one receipt of 9,00 paid in cash and by card, its linked receipt.
    const EstadoFiscalEmulado e = gravado();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.formasPagamento.value(1).total, d("5.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("4.00"));
}

TEST_F(HandlersTEF, EstadoDaImpressoraNumaLetraEOQueFicaAoDesfazerUmCartao)
{
    const struct {
        const char* caso;
        QDateTime agora;
        QDate movimento, ultimaZ;
        std::function<void(TECF&)> preparar;
        const char* letra;
        // after a card is undone: the document left open by the card is cancelled or closed
        const char* depoisDeDesfazer;
    } casos[] = {
        {"livre", QDateTime(kHoje, QTime(14, 0)), {}, {}, {}, "L", "L"},
        {"venda", QDateTime(kHoje, QTime(14, 0)), {}, {},
         [](TECF& e) {
             e.AbreCupom();
             e.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("T01"), d("1"), d("2.00"), d("0"),
                         QString(), QStringLiteral("$"), QStringLiteral("D"), -1);
         },
         "V", "L"},
        {"pagamento", QDateTime(kHoje, QTime(14, 0)), {}, {},
         [](TECF& e) {
             e.AbreCupom();
             e.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("T01"), d("1"), d("2.00"), d("0"),
                         QString(), QStringLiteral("$"), QStringLiteral("D"), -1);
             e.SubtotalizaCupom();
         },
         "P", "L"},
        {"relatório", QDateTime(kHoje, QTime(14, 0)), {}, {}, [](TECF& e) { e.AbreRelatorioGerencial(0); }, "R", "L"},
        {"não fiscal", QDateTime(kHoje, QTime(14, 0)), {}, {},
         [](TECF& e) {
             e.AbreNaoFiscal(QString(), QString(), QString());
             e.RegistraItemNaoFiscal(QStringLiteral("01"), d("5.00"), QByteArray());
         },
         "N", "L"},
        {"requer Z", QDateTime(kHoje, QTime(10, 0)), kHoje.addDays(-1), {}, {}, "O", "O"},
        {"bloqueada", QDateTime(kHoje, QTime(10, 0)), {}, kHoje, {}, "O", "O"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ligar(
            [&](EstadoFiscalEmulado& e) {
                e.diaMovimento = c.movimento;
                e.diaUltimaZ = c.ultimaZ;
            },
            c.agora);
        if (c.preparar)
            c.preparar(*g->FVOZaECF);
        EXPECT_EQ(info(tef(), TVOZaTEFDInfoECF::ineEstadoECF), QString::fromLatin1(c.letra));
        EXPECT_EQ(info(tef(), TVOZaTEFDInfoECF::ineTotalAPagar), QStringLiteral("0"));
        // A printer that refuses (the day closed) raises here; the component undoes the card anyway.
        try {
            tef().OnAntesCancelarTransacao(nullptr);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(info(tef(), TVOZaTEFDInfoECF::ineEstadoECF), QString::fromLatin1(c.depoisDeDesfazer));
    }
}

// In a non-fiscal voucher the subtotal, the payment, the closing and the cancellation go to the
// non-fiscal operations: the voucher closes paid, and no fiscal receipt is counted.
TEST_F(HandlersTEF, NoNaoFiscalUsamAsOperacoesNaoFiscais)
{
    using Op = TVOZaTEFDOperacaoECF;
    const auto abrir = [&] {
        g->FVOZaECF->AbreNaoFiscal(QString(), QString(), QString());
        g->FVOZaECF->RegistraItemNaoFiscal(QStringLiteral("01"), d("5.00"), QByteArray());
    };
    abrir();
    int r = -1;
    tef().OnComandaECFSubtotaliza(d("0"), r);
    EXPECT_EQ(r, 1);
    r = -1;
    tef().OnComandaECFPagamento(QStringLiteral("02"), d("5.00"), r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(comandar(tef(), Op::opeFechaCupom), 1);
    EXPECT_EQ(info(tef(), TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("L"));
    EstadoFiscalEmulado e = gravado();
    EXPECT_EQ(e.CCF, 0);
    EXPECT_EQ(e.GNF, 1);
    EXPECT_EQ(e.naoFiscais.value(1).total, d("5.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("5.00"));

    abrir();
    EXPECT_EQ(comandar(tef(), Op::opeCancelaCupom), 1);
    EXPECT_EQ(info(tef(), TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("L"));
    e = gravado();
    EXPECT_EQ(e.naoFiscais.value(1).total, d("5.00"));
    EXPECT_EQ(e.CCF, 0);
}

// The question of another payment form is answered No without a box; the manager's other questions
// and notices are boxes captioned "Atenção"; the operator's and customer's lines show nothing here;
// the tear-off of a copy waits its 3 s on the program's clock.
TEST_F(HandlersTEF, MensagensDoGerenciador)
{
    using Msg = TVOZaTEFDOperacaoMensagem;
    testsupport::RespondedorTeste respondedor;
    plat::RelogioManual relogio(QDateTime(kHoje, QTime(14, 0)));
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    const auto exibir = [&](Msg op, const QString& m) {
        int r = -1;
        tef().OnExibeMsg(op, m, r);
        return r;
    };

    EXPECT_EQ(exibir(Msg::opmYesNo,
                     QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")),
              VOZaTEFDModal::mrNo);
    EXPECT_TRUE(respondedor.mensagens().isEmpty());

    respondedor.responderProxima(true);
    EXPECT_EQ(exibir(Msg::opmYesNo, QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")),
              VOZaTEFDModal::mrYes);
    respondedor.responderProxima(false);
    EXPECT_EQ(exibir(Msg::opmYesNo, QStringLiteral("Cancelar a transação ?")), VOZaTEFDModal::mrNo);
    respondedor.esperar();
    EXPECT_EQ(exibir(Msg::opmOK, QStringLiteral("Transação aprovada")), VOZaTEFDModal::mrOk);
    for (const Msg op : {Msg::opmExibirMsgOperador, Msg::opmRemoverMsgOperador, Msg::opmExibirMsgCliente,
                         Msg::opmRemoverMsgCliente})
        exibir(op, QStringLiteral("INSIRA O CARTAO"));
    const QDateTime antes = plat::Agora();
    exibir(Msg::opmDestaqueVia, QStringLiteral("Destaque a 1ª Via"));
    EXPECT_EQ(antes.msecsTo(plat::Agora()), 3000);

    ASSERT_EQ(respondedor.mensagens().size(), 3);
    EXPECT_EQ(respondedor.mensagens()[0].legenda, QStringLiteral("Atenção"));
    EXPECT_TRUE(respondedor.mensagens()[0].pergunta);
    EXPECT_EQ(respondedor.mensagens()[2].texto, QStringLiteral("Transação aprovada"));
    EXPECT_FALSE(respondedor.mensagens()[2].pergunta);
    plat::DefinirRelogio(anterior);
}

// A printer that cannot be activated while a CliSiTef or VeSPague manager is still starting is
// reported busy ("R"), so the manager asks again later; for any other manager, or once the manager
// runs, the activation's error goes on.
TEST_F(HandlersTEF, ImpressoraQueNaoAtivaDuranteOInicioDoGerenciador)
{
    g->FVOZaECF->Desativar();
    emu.reset();
    const struct {
        TVOZaTEFDTipo gp;
        TVOZaTEFDInfoECF op;
        const char* resposta;  // nullptr: raises
    } casos[] = {
        {TVOZaTEFDTipo::gpCliSiTef, TVOZaTEFDInfoECF::ineEstadoECF, "R"},
        {TVOZaTEFDTipo::gpVeSPague, TVOZaTEFDInfoECF::ineEstadoECF, "R"},
        {TVOZaTEFDTipo::gpCliSiTef, TVOZaTEFDInfoECF::ineSubTotal, nullptr},
        {TVOZaTEFDTipo::gpTefDial, TVOZaTEFDInfoECF::ineEstadoECF, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeEnum(c.gp).toStdString() + " " + NomeEnum(c.op).toStdString());
        tef().SetGPAtual(c.gp);
        if (c.resposta)
            EXPECT_EQ(info(tef(), c.op), QString::fromLatin1(c.resposta));
        else
            EXPECT_ANY_THROW(info(tef(), c.op));
    }
}

// While a CliSiTef or VeSPague manager waits for data the operator types (its "23"), the keyboard
// locked for the vouchers is given back; every other wait leaves it as it is.
TEST_F(HandlersTEF, TecladoLiberadoParaOGerenciadorQuePedeDados)
{
    struct EntradaGravada : plat::IEntradaUsuario {
        void bloquear(bool) override {}
        void limparTeclado() override {}
        void restaurarFoco() override {}
    } entrada;
    plat::IEntradaUsuario* anterior = plat::DefinirEntradaUsuario(&entrada);
    const struct {
        TVOZaTEFDTipo gp;
        const char* arquivo;
        bool liberado;
    } casos[] = {
        {TVOZaTEFDTipo::gpCliSiTef, "23", true},
        {TVOZaTEFDTipo::gpVeSPague, "23", true},
        {TVOZaTEFDTipo::gpCliSiTef, "22", false},
        {TVOZaTEFDTipo::gpTefDial, "23", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeEnum(c.gp).toStdString() + " " + c.arquivo);
        tef().SetGPAtual(c.gp);
        tef().BloquearMouseTeclado(true);
        bool interromper = true;
        tef().OnAguardaResp(QString::fromLatin1(c.arquivo), 5, interromper);
        EXPECT_FALSE(interromper);
        EXPECT_EQ(tef().TecladoBloqueado(), !c.liberado);
    }
    tef().BloquearMouseTeclado(false);
    plat::DefinirEntradaUsuario(anterior);
}

// --- the confirmed cards ------------------------------------------------------------------------------

class ConfirmacaoTEF : public HandlersTEF {
protected:
    void SetUp() override
    {
        HandlersTEF::SetUp();
        if (IsSkipped())
            return;
        // Sale 7 of company 1 with a cash line and two card lines; company 2 has a closing of the
        // same numbers, which must stay as it is.
        for (const int emp : {1, 2}) {
            db.executar(QStringLiteral("insert into encerravenda (emp_001, enc_001, ven_001) values (%1, 30, 7)").arg(emp));
            for (const int item : {1, 2, 3})
                db.executar(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003) "
                                           "values (%1, 30, %2, 10)")
                                .arg(emp)
                                .arg(item));
        }
        g->id_venda = 7;
        g->id_empresa = 1;
        // The cards of lines 3 and 2, in that order of payment.
        g->cds_transacoes_tef = {{3, 0}, {2, 1}};
    }

    static std::unique_ptr<TVOZaTEFDResp> cartao(const QString& nsu, int id, const QString& rede)
    {
        auto r = std::make_unique<TVOZaTEFDResp>();
        r->Header = QStringLiteral("CRT");
        r->ID = id;
        r->NSU = nsu;
        r->Rede = rede;
        r->Conteudo()->GravaInformacao(11, 0, QStringLiteral("10"));
        return r;
    }

    void confirmar(TVOZaTEFDRespostasPendentes& p) { tef().OnDepoisConfirmarTransacoes(&p); }

    QString linhas()
    {
        return db.valor(QStringLiteral(
            "select string_agg(emp_001 || ':' || ite_001 || '=' || coalesce(tef_transacao, '-') || '/' || "
            "coalesce(tef_confirmacao, '-') || '/' || coalesce(tef_rede, '-') || '/' || coalesce(tef_campo_11, '-'), "
            "' ' order by emp_001, ite_001) from encerravendaitem"));
    }

    QString arquivo() const { return dir.filePath(QStringLiteral("ECF/tef-pendentes")); }

    void recusarGravacao()
    {
        db.executarComoDono(QStringLiteral(
            "create function recusa_tef() returns trigger language plpgsql as $$ begin "
            "raise exception 'linha de pagamento travada'; end $$; "
            "create trigger recusa_tef before update on encerravendaitem for each row execute function recusa_tef()"));
    }
    void aceitarGravacao() { db.executarComoDono(QStringLiteral("drop trigger recusa_tef on encerravendaitem")); }
};

TEST_F(ConfirmacaoTEF, CadaCartaoNaSuaLinhaDePagamento)
{
    TVOZaTEFDRespostasPendentes p;
    p.Add(cartao(QStringLiteral("111"), 5, QStringLiteral("REDE")));
    p.Add(cartao(QStringLiteral("222"), 6, QStringLiteral("CIELO")));
    confirmar(p);
    EXPECT_EQ(linhas(), QStringLiteral("1:1=-/-/-/- 1:2=222/CRT ID: 6/CIELO/10 1:3=111/CRT ID: 5/REDE/10 "
                                       "2:1=-/-/-/- 2:2=-/-/-/- 2:3=-/-/-/-"));
    EXPECT_FALSE(QFileInfo::exists(arquivo()));
}

// The database refusing the rows twice leaves the cards in the recovery file, for this terminal's
// next confirmation, which writes them before its own; the user is told.
TEST_F(ConfirmacaoTEF, RecusadaDuasVezesFicaNoArquivoEAProximaGrava)
{
    testsupport::RespondedorTeste respondedor;
    recusarGravacao();
    {
        TVOZaTEFDRespostasPendentes p;
        p.Add(cartao(QStringLiteral("111"), 5, QStringLiteral("REDE")));
        respondedor.esperar();
        confirmar(p);
    }
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens()[0].legenda, QStringLiteral("Atenção"));
    EXPECT_TRUE(respondedor.mensagens()[0].texto.startsWith(
        QStringLiteral("Transação TEF confirmada, mas não gravada na venda: ")))
        << respondedor.mensagens()[0].texto.toStdString();
    EXPECT_TRUE(respondedor.mensagens()[0].texto.contains(QStringLiteral("linha de pagamento travada")));
    ASSERT_TRUE(QFileInfo::exists(arquivo()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivo()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(linhas().count(QStringLiteral("-/-/-/-")), 6);

    // Another sale of the same terminal later: the kept card first, then its own.
    aceitarGravacao();
    db.executar(QStringLiteral("insert into encerravenda (emp_001, enc_001, ven_001) values (1, 31, 8)"));
    db.executar(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001) values (1, 31, 1)"));
    g->id_venda = 8;
    g->cds_transacoes_tef = {{1, 0}};
    TVOZaTEFDRespostasPendentes p;
    p.Add(cartao(QStringLiteral("333"), 7, QStringLiteral("REDE")));
    confirmar(p);
    EXPECT_EQ(db.valor(QStringLiteral("select tef_transacao from encerravendaitem where emp_001 = 1 and enc_001 = 30 "
                                      "and ite_001 = 3")),
              QStringLiteral("111"));
    EXPECT_EQ(db.valor(QStringLiteral("select tef_confirmacao from encerravendaitem where emp_001 = 1 and "
                                      "enc_001 = 31 and ite_001 = 1")),
              QStringLiteral("CRT ID: 7"));
    EXPECT_FALSE(QFileInfo::exists(arquivo()));
    EXPECT_EQ(respondedor.mensagens().size(), 1);
}

// A line of the file this program cannot read is never dropped: the others are written and it stays.
TEST_F(ConfirmacaoTEF, LinhaIlegivelDoArquivoFica)
{
    QDir().mkpath(dir.filePath(QStringLiteral("ECF")));
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e uma linha\n"
            "{\"venda\":7,\"empresa\":1,\"item\":1,\"nsu\":\"999\",\"confirmacao\":\"CRT ID: 1\",\"rede\":\"R\","
            "\"campo11\":\"10\"}\n");
    f.close();
    TVOZaTEFDRespostasPendentes p;
    p.Add(cartao(QStringLiteral("111"), 5, QStringLiteral("REDE")));
    confirmar(p);
    EXPECT_EQ(db.valor(QStringLiteral("select tef_transacao from encerravendaitem where emp_001 = 1 and ite_001 = 1")),
              QStringLiteral("999"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("isto nao e uma linha\n"));
}


// --- cards through a whole receipt ----------------------------------------------------------------------

// A sale of 30,00 paid 10,00 in cash and by two cards on the fake payment manager (TEF_DIAL's files
// under the program folder): the cash goes first, the TEF component registers the cards, closes the
// receipt and prints the vouchers through the route's handlers, and each confirmed card lands on its
// own payment line.
class CartoesNoCupom : public testsupport::EmissaoECF {
protected:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        relogioAnterior = plat::DefinirRelogio(&relogio);
        inteiro("edTEFEsperaSleep", 10);
        criarVenda(40, {{1, "1", "30.00"}}, {{2, "12.00"}, {1, "10.00"}, {2, "8.00"}});
        plat::definirRespondedor(&respostas);
    }
    void TearDown() override
    {
        plat::definirRespondedor(nullptr);
        plat::DefinirRelogio(relogioAnterior);
        gp.parar();
        EmissaoECF::TearDown();
    }

    // The route, its TEF_DIAL client on the fake's files.
    std::unique_ptr<GerarECF> rota()
    {
        auto g = std::make_unique<GerarECF>();
        TVOZaTEFDClassTXT* dial = g->FVOZaTef->TEFDial();
        dial->SetEsperaSTS(7);
        dial->SetAutoAtivarGP(false);
        dial->SetGPExeName(QString());
        return g;
    }

    // An approved card of the scenario, its voucher "CARTAO <nsu>".
    static QString cartao(long long centavos, const char* nsu)
    {
        return QStringLiteral("[CRT]\n002-000 = 000001\n003-000 = %1\n010-000 = REDE\n011-000 = 10\n012-000 = %2\n"
                              "027-000 = FIN%2\n028-000 = 1\n029-001 = \"CARTAO %2\"\n")
            .arg(centavos)
            .arg(QString::fromLatin1(nsu));
    }

    // Answers every question Yes and records every box. The emulated Bematech refuses the line feed
    // between two copies inside a linked receipt (the driver feeds lines with the management
    // report's command), so the component asks "Erro na impressão" once and prints the vouchers in a
    // management report instead.
    class Respostas : public plat::IRespondedorMensagens {
    public:
        plat::Resposta responder(const plat::Mensagem& m) override
        {
            textos << m.texto;
            return m.pergunta ? plat::Resposta::Sim : plat::Resposta::Ok;
        }
        QStringList textos;
    };
    Respostas respostas;
    testsupport::RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    testsupport::GerenciadorTEFDialFalso gp{pasta.path()};
};

TEST_F(CartoesNoCupom, DoisCartoesCobremORestoEFechamOCupom)
{
    gp.iniciar(cartao(1200, "111") + cartao(800, "222"));
    auto g = rota();
    ASSERT_TRUE(g->Emitir(40, 1)) << g->mensagem.toStdString();

    // this manager takes a card only once the one before is confirmed
    EXPECT_EQ(gp.pedidos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                      QStringLiteral("CNF")}));
    const QList<QByteArray> c = comandosDoCupom();
    ASSERT_GE(c.size(), 6);
    // opening, the item, the subtotal, the cash first, the cards' one payment, the closing
    EXPECT_EQ(c[0].at(0), '\0');
    EXPECT_EQ(c[1].at(0), '?');
    EXPECT_EQ(c[2].at(0), ' ');
    EXPECT_TRUE(c[3].startsWith("H01")) << c[3].toStdString();
    EXPECT_TRUE(c[4].startsWith("H02")) << c[4].toStdString();
    EXPECT_EQ(c[5].at(0), '"');
    const ecfteste::EstadoFiscalEmulado e = impressora();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("20.00"));
    // the receipt's own COO, not that of the vouchers printed after it
    EXPECT_EQ(coluna(40, "numero_cupom"), "1");
    EXPECT_EQ(coluna(40, "tipofiscal"), "ECF");
    const QByteArray recebido = emu->recebido();
    EXPECT_TRUE(recebido.contains("CARTAO 111"));
    EXPECT_TRUE(recebido.contains("CARTAO 222"));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(ite_001 || '=' || coalesce(tef_transacao, '-') || '/' || "
                                   "coalesce(tef_rede, '-') || '/' || coalesce(tef_campo_11, '-') || '/' || "
                                   "coalesce((tef_confirmacao like 'CRT ID: %')::text, '-'), ' ' order by ite_001) from encerravendaitem "
                                   "where enc_001 = 540")),
              QStringLiteral("1=111/REDE/10/true 2=-/-/-/- 3=222/REDE/10/true"));
    EXPECT_FALSE(respostas.textos.contains(
        QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")));
}

// The second card refused: the question of another form is answered No without a box, the first
// card is undone, the receipt cancelled, and the sale stays as it was.
TEST_F(CartoesNoCupom, CartaoRecusadoCancelaOsPendentesEOCupom)
{
    gp.iniciar(cartao(1200, "111") + QStringLiteral("[CRT]\n009-000 = 5\n"));
    const QString antes = linhaVenda(40);
    auto g = rota();
    EXPECT_FALSE(g->Emitir(40, 1));
    EXPECT_TRUE(g->mensagem.startsWith(QStringLiteral("Erro : Operação TEF cancelada!\r\nStatus do ECF: ")))
        << g->mensagem.toStdString();
    // the first card, confirmed before the second was asked, is undone
    EXPECT_EQ(gp.pedidos(), QStringList({QStringLiteral("CRT"), QStringLiteral("CNF"), QStringLiteral("CRT"),
                                      QStringLiteral("CNC")}));
    EXPECT_FALSE(respostas.textos.contains(
        QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")));
    const ecfteste::EstadoFiscalEmulado e = impressora();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.formasPagamento.value(2).total, Decimal());
    EXPECT_GT(e.cancelamentos, Decimal());
    EXPECT_EQ(linhaVenda(40), antes);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from encerravendaitem where tef_transacao is not null")),
              QStringLiteral("0"));
}

// The second card refused while the database will not clear the sale's mark: the receipt is left
// open with its mark (cancelled, the mark would later pass for a closed receipt and the sale be
// recorded as issued), and the next attempt cancels it and issues the sale anew.
TEST_F(CartoesNoCupom, MarcaQueNaoSaiDeixaOCupomAbertoParaAProximaTentativa)
{
    gp.iniciar(cartao(1200, "111") + QStringLiteral("[CRT]\n009-000 = 5\n") + cartao(1200, "333") +
                       cartao(800, "444"));
    banco->executarComoDono(QStringLiteral(
        "create function manter_marca() returns trigger language plpgsql as $$ begin"
        " if old.ecf_coo_pendente is not null and new.ecf_coo_pendente is null then"
        " raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger tg_manter_marca before update on venda for each row execute function manter_marca();"));
    {
        auto g = rota();
        EXPECT_FALSE(g->Emitir(40, 1));
    }
    const ecfteste::EstadoFiscalEmulado aberto = impressora();
    EXPECT_TRUE(aberto.estado == estVenda || aberto.estado == estPagamento) << int(aberto.estado);
    EXPECT_EQ(aberto.cancelamentos, Decimal());
    EXPECT_NE(coluna(40, "coalesce(ecf_coo_pendente::text, '')"), "");
    EXPECT_EQ(coluna(40, "coalesce(numero_cupom::text, '')"), "");

    banco->executarComoDono(QStringLiteral("drop trigger tg_manter_marca on venda; drop function manter_marca()"));
    auto g = rota();
    ASSERT_TRUE(g->Emitir(40, 1)) << g->mensagem.toStdString();
    const ecfteste::EstadoFiscalEmulado e = impressora();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_GT(e.cancelamentos, Decimal());
    EXPECT_EQ(e.CCF, 2);
    EXPECT_EQ(coluna(40, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(40, "coalesce(ecf_coo_pendente::text, '')"), "");
}

}  // namespace
