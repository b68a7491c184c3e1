// The fiscal menu of the sales screens on an emulated Bematech printer: the settings it reads and the
// dates of the month, each button's command with the printer activated around it, the Z question,
// the printer's and TEF's errors in the warning box, an administrative TEF transaction whose voucher
// prints through the menu's handlers on the fake payment manager, and a menu left without a click
// that sends nothing.
#include "EmuladorBematech.h"
#include "EmuladorSweda.h"
#include "PortasCOMIsoladas.h"

#include <GerenciadorTEFDialFalso.h>
#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <VOZaECFDrivers.h>
#include <frmPDVMenuFiscalECF.h>

#include <PastaPrograma.h>

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ecfteste::EmuladorBematech;
using ecfteste::EstadoFiscalEmulado;
using plat::Decimal;

namespace {

const QDate kHoje(2026, 12, 19);
const QString kErro = QStringLiteral("Erro ao completar o procedimento:\r\n");
const QString kPerguntaZ = QStringLiteral(
    "A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?");

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

class MenuFiscalECF : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarDriversECF(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZerarProjeto();
        plat::DefinirPastaPrograma(dir.path());
        anterior = plat::DefinirRelogio(&relogio);
        cfg = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        ligar();
    }

    void TearDown() override
    {
        emu.reset();
        plat::DefinirRelogio(anterior);
        plat::DefinirPastaPrograma(QString());
        ZerarProjeto();
    }

    // The printer (its state prepared), and the terminal's settings pointing at it.
    void ligar(const std::function<void(EstadoFiscalEmulado&)>& preparar = {})
    {
        emu.reset();
        EstadoFiscalEmulado e;
        e.relogio = QDateTime(kHoje, QTime(14, 0));
        e.aliquotas[1] = {d("18.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
        e.relatorios[1] = {QStringLiteral("TEF"), 0};
        if (preparar)
            preparar(e);
        estado = dir.filePath(QStringLiteral("bematech.estado"));
        e.gravar(estado);
        emu = std::make_unique<EmuladorBematech>(11, EmuladorBematech::Protocolo::MFD, estado);
        GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfBematech), cfg);
        GravarConfigTexto(QStringLiteral("CBECFPORTA"), emu->porta(), cfg);
        GravarConfigInteiro(QStringLiteral("EDECFTIMEOUT"), 2, cfg);
        // A pseudo-terminal has no modem lines: the terminal's printer goes without handshake.
        GravarConfigInteiro(QStringLiteral("CBECFHANDSHAKING"), int(hsNenhum), cfg);
    }

    std::unique_ptr<TfrmPDVMenuFiscalECF> abrir() { return std::make_unique<TfrmPDVMenuFiscalECF>(nullptr, cfg); }

    // The readings and the Z that reached the printer, without the FS prefix: X (6), the fiscal
    // memory (8) and the Z (5); status requests and register reads left out.
    QList<QByteArray> documentos() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : emu->comandos()) {
            const QByteArray cmd = c.startsWith('\x1C') ? c.mid(1) : c;
            if (!cmd.isEmpty() && QByteArray("\x05\x06\x08").contains(cmd.at(0)))
                r << cmd;
        }
        return r;
    }

    EstadoFiscalEmulado gravado() const
    {
        EstadoFiscalEmulado e;
        e.carregar(estado);
        return e;
    }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    QString cfg, estado;
    std::unique_ptr<EmuladorBematech> emu;
    // The date fields follow the program's clock: 19/12/2026 in these tests.
    testsupport::RelogioSemPausas relogio{QDateTime(kHoje, QTime(14, 0))};
    plat::IRelogio* anterior = nullptr;
};

TEST_F(MenuFiscalECF, LegendasDatasDoMesEConfiguracaoDoTerminal)
{
    GravarConfigLogico(QStringLiteral("CKECFTENTARNOVAMENTE"), true, cfg);
    GravarConfigLogico(QStringLiteral("ckECFBloqueiaMouseTeclado"), true, cfg);
    GravarConfigInteiro(QStringLiteral("edECFIntervaloAposComando"), 150, cfg);
    GravarConfigTexto(QStringLiteral("edECFMsgAguarde"), QStringLiteral("Aguarde %d s"), cfg);
    GravarConfigTexto(QStringLiteral("CBECFBAUD"), QStringLiteral("19200"), cfg);
    GravarConfigInteiro(QStringLiteral("cbTEFGP"), int(TVOZaTEFDTipo::gpCliSiTef), cfg);
    GravarConfigInteiro(QStringLiteral("edTEFEsperaSTS"), 12, cfg);

    const auto f = abrir();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Menu Fiscal - ECF"));
    EXPECT_EQ(f->lbTitulo->text(), QStringLiteral("Menu Fiscal - ECF"));
    const struct {
        QPushButton* botao;
        const char* legenda;
    } botoes[] = {
        {f->btLeituraX, "Leitura X"},
        {f->btLeituraMF, "Leitura MF"},
        {f->btReducaoZ, "Redução Z"},
        {f->btLeituraMFS, "Leitura MFS"},
        {f->btTransacoesADMTEF, "Ações Administrativas TEF"},
        {f->btCancelar, "Sair"},
    };
    for (const auto& b : botoes)
        EXPECT_EQ(b.botao->text(), QString::fromUtf8(b.legenda));
    EXPECT_TRUE(f->rbIntervaloData->isChecked());
    EXPECT_EQ(f->rbIntervaloCOO->text(), QStringLiteral("Emissão por intervalo de COO"));
    EXPECT_EQ(f->edtDtInicial->date(), QDate(2026, 12, 1));
    EXPECT_EQ(f->edtDtFinal->date(), kHoje);
    EXPECT_EQ(f->edtDtFinal->text(), QStringLiteral("19/12/2026"));
    EXPECT_EQ(f->edtCOOInicial->value(), 1);
    EXPECT_EQ(f->edtCOOFinal->value(), 1);

    TVOZaECF& ecf = *f->VOZaECF1;
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(ecf.Modelo(), ecfBematech);
    EXPECT_EQ(ecf.Porta(), emu->porta());
    EXPECT_EQ(ecf.TimeOut(), 2);
    EXPECT_TRUE(ecf.ReTentar());
    EXPECT_TRUE(ecf.BloqueiaMouseTeclado());
    EXPECT_EQ(ecf.IntervaloAposComando(), 150);
    EXPECT_EQ(ecf.MsgAguarde(), QStringLiteral("Aguarde %d s"));
    EXPECT_EQ(ecf.Device()->Baud(), 19200);
    EXPECT_EQ(ecf.Device()->HandShake(), hsNenhum);

    TVOZaTEFD& tef = *f->VOZaTEFD1;
    EXPECT_EQ(f->TipoTEF(), TVOZaTEFDTipo::gpCliSiTef);
    EXPECT_TRUE(tef.MultiplosCartoes());
    EXPECT_TRUE(tef.AutoAtivarGP());
    EXPECT_TRUE(tef.CHQEmGerencial());
    EXPECT_FALSE(tef.AutoEfetuarPagamento());
    EXPECT_EQ(tef.EsperaSleep(), 250);
    EXPECT_EQ(tef.EsperaSTS(), 12);
    for (const bool atribuido : {bool(tef.OnComandaECF), bool(tef.OnComandaECFSubtotaliza),
                                 bool(tef.OnComandaECFAbreVinculado), bool(tef.OnComandaECFImprimeVia),
                                 bool(tef.OnInfoECF), bool(tef.OnExibeMsg)})
        EXPECT_TRUE(atribuido);
    // The route's own handlers are not the menu's.
    EXPECT_FALSE(tef.OnComandaECFPagamento);
    EXPECT_FALSE(tef.OnDepoisConfirmarTransacoes);

    // Created and left: not a byte to the printer.
    f->btCancelarClick();
    EXPECT_EQ(f->result(), int(QDialog::Rejected));
    EXPECT_TRUE(emu->recebido().isEmpty());
}

// A line setting the terminal does not have stays at the driver's value (the Bematech's hardware
// handshake); one it has is taken, as the route takes it.
TEST_F(MenuFiscalECF, LinhaSerialDoTerminalSenaoADoDriver)
{
    TVOZaECF doDriver;
    doDriver.SetModelo(ecfBematech);
    ASSERT_NE(doDriver.Device()->HandShake(), hsNenhum);
    QFile::remove(cfg);
    GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfBematech), cfg);
    GravarConfigInteiro(QStringLiteral("CBECFPARITY"), 2, cfg);
    const auto f = abrir();
    const TVOZaDevice& linha = *f->VOZaECF1->Device();
    EXPECT_EQ(linha.HandShake(), doDriver.Device()->HandShake());
    EXPECT_EQ(linha.Baud(), doDriver.Device()->Baud());
    EXPECT_EQ(linha.Data(), doDriver.Device()->Data());
    EXPECT_EQ(linha.Parity(), TVOZaSerialParity(2));
}

// Each printer button sends its reading with the printer activated before it and deactivated after
// it; the counters of the range go as typed, even backwards (the printer judges them).
TEST_F(MenuFiscalECF, CadaBotaoSuaLeituraEntreAtivarEDesativar)
{
    const struct {
        const char* caso;
        std::function<void(TfrmPDVMenuFiscalECF&)> preparar;
        void (TfrmPDVMenuFiscalECF::*clique)();
        QByteArray esperado;
    } casos[] = {
        {"leitura X", {}, &TfrmPDVMenuFiscalECF::btLeituraXClick, "\x06"},
        {"LMFC por datas, do mês", {}, &TfrmPDVMenuFiscalECF::btLeituraMFClick, "\x08" "011226" "191226" "I"},
        {"LMFS por datas escolhidas",
         [](TfrmPDVMenuFiscalECF& f) {
             f.edtDtInicial->setDate(QDate(2026, 11, 3));
             f.edtDtFinal->setDate(QDate(2026, 11, 30));
         },
         &TfrmPDVMenuFiscalECF::btLeituraMFSClick, "\x08" "031126" "301126" "i"},
        {"LMFC por CRZ",
         [](TfrmPDVMenuFiscalECF& f) {
             f.rbIntervaloCOO->setChecked(true);
             f.edtCOOInicial->setValue(3);
             f.edtCOOFinal->setValue(7);
         },
         &TfrmPDVMenuFiscalECF::btLeituraMFClick, "\x08" "000003" "000007" "I"},
        {"LMFS por CRZ ao contrário",
         [](TfrmPDVMenuFiscalECF& f) {
             f.rbIntervaloCOO->setChecked(true);
             f.edtCOOInicial->setValue(9);
             f.edtCOOFinal->setValue(2);
         },
         &TfrmPDVMenuFiscalECF::btLeituraMFSClick, "\x08" "000009" "000002" "i"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto f = abrir();
        if (c.preparar)
            c.preparar(*f);
        emu->limparQuadros();
        ((*f).*c.clique)();
        EXPECT_EQ(documentos(), QList<QByteArray>{c.esperado});
        EXPECT_FALSE(f->VOZaECF1->Ativo());
        // the printer was asked its state on activation, before the reading
        ASSERT_FALSE(emu->comandos().isEmpty());
        EXPECT_NE(emu->comandos().first(), c.esperado);
    }
    // two readings of the fiscal memory and the X, each a document
    EXPECT_EQ(gravado().COO, 5);
}

// The Z is asked for, and made only on Yes, unless the printer demands it (yesterday's movement
// still open): then it is made at once, without a date and time.
TEST_F(MenuFiscalECF, ReducaoZPerguntadaSalvoQuandoAImpressoraAExige)
{
    const struct {
        const char* caso;
        bool requerZ;
        int resposta;  // -1: no question expected
        int zs;
    } casos[] = {
        {"confirmada", false, 1, 1},
        {"recusada", false, 0, 0},
        {"exigida pela impressora", true, -1, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ligar([&](EstadoFiscalEmulado& e) {
            if (c.requerZ) {
                e.relogio = QDateTime(kHoje, QTime(10, 0));
                e.diaMovimento = kHoje.addDays(-1);
            } else {
                e.diaMovimento = kHoje;
            }
        });
        const auto f = abrir();
        if (c.requerZ) {
            f->VOZaECF1->Ativar();
            ASSERT_EQ(f->VOZaECF1->Estado(), estRequerZ);
            f->VOZaECF1->Desativar();
        }
        emu->limparQuadros();
        testsupport::RespondedorTeste r;
        if (c.resposta >= 0)
            r.responderProxima(c.resposta == 1);
        f->btReducaoZClick();
        if (c.resposta >= 0) {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
            EXPECT_EQ(r.mensagens()[0].texto, kPerguntaZ);
            EXPECT_TRUE(r.mensagens()[0].pergunta);
        } else {
            EXPECT_TRUE(r.mensagens().isEmpty());
        }
        EXPECT_EQ(documentos(), (c.zs ? QList<QByteArray>{QByteArray("\x05")} : QList<QByteArray>{}));
        EXPECT_EQ(gravado().CRZ, c.zs);
        EXPECT_FALSE(f->VOZaECF1->Ativo());
    }
}

// A printer that refuses, or one that does not answer at all, is reported in the warning box with
// the printer's own message; the printer is left inactive and the menu stays open for the next try.
TEST_F(MenuFiscalECF, ErroDaImpressoraNaCaixaDeAviso)
{
    const auto mensagemDe = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // What the printer says, read straight from the component, for the box to repeat.
    QString recusa;
    {
        TVOZaECF direto;
        direto.SetModelo(ecfBematech);
        direto.SetPorta(emu->porta());
        direto.Device()->LinhasModemAtivas = true;
        direto.SetTimeOut(2);
        direto.Ativar();
        emu->falharComando(6, ecfteste::FalhaBematech::status(0, 0x01, 7));
        recusa = mensagemDe([&] { direto.LeituraX(); });
        direto.Desativar();
    }
    ASSERT_FALSE(recusa.isEmpty());

    const auto f = abrir();
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        emu->falharComando(6, ecfteste::FalhaBematech::status(0, 0x01, 7));
        f->btLeituraXClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens()[0].texto, kErro + recusa);
        EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Aviso);
        EXPECT_FALSE(f->VOZaECF1->Ativo());
    }
    // The printer gone: the activation's failure, the same way.
    emu.reset();
    const QString semResposta = mensagemDe([&] { f->VOZaECF1->Ativar(); });
    ASSERT_FALSE(semResposta.isEmpty());
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btLeituraMFClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens()[0].texto, kErro + semResposta);
    EXPECT_FALSE(f->VOZaECF1->Ativo());
}

// An error of the TEF component (here its backup folder cannot be made) is shown like the
// printer's, never let through to the crash report.
TEST_F(MenuFiscalECF, ErroDoTEFNaCaixaDeAviso)
{
    QFile ocupado(dir.filePath(QStringLiteral("TEF")));
    ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
    ocupado.close();
    const auto f = abrir();
    testsupport::RespondedorTeste r;
    r.esperar();
    EXPECT_NO_THROW(f->btTransacoesADMTEFClick());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens()[0].texto,
              kErro + QStringLiteral("Diretório de Backup não existente:\r\n") + f->VOZaTEFD1->PathBackup());
    EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Aviso);
    EXPECT_TRUE(emu->recebido().isEmpty());
}

// The menu's own answers to the manager's messages: the operator's and the customer's lines are
// shown, the tear-off of a copy is said once and then waits its 3 s, and the question of another
// payment form is answered No without a box, as on the route.
TEST_F(MenuFiscalECF, MensagensDoGerenciadorNoMenu)
{
    using Msg = TVOZaTEFDOperacaoMensagem;
    const auto f = abrir();
    plat::RelogioManual manual(QDateTime(kHoje, QTime(14, 0)));
    plat::DefinirRelogio(&manual);
    const auto exibir = [&](Msg op, const QString& m) {
        int r = -1;
        f->VOZaTEFD1->OnExibeMsg(op, m, r);
        return r;
    };
    testsupport::RespondedorTeste r;
    r.esperar(5);
    EXPECT_EQ(exibir(Msg::opmYesNo,
                     QStringLiteral("Gostaria de continuar a transação com outra(s) forma(s) de pagamento ?")),
              VOZaTEFDModal::mrNo);
    exibir(Msg::opmExibirMsgOperador, QStringLiteral("AGUARDE A SENHA"));
    exibir(Msg::opmExibirMsgCliente, QStringLiteral("DIGITE A SENHA"));
    exibir(Msg::opmRemoverMsgOperador, QString());
    EXPECT_EQ(exibir(Msg::opmOK, QStringLiteral("Transação aprovada")), VOZaTEFDModal::mrOk);
    const QDateTime antes = plat::Agora();
    exibir(Msg::opmDestaqueVia, QStringLiteral("Destaque a 2ª Via"));
    EXPECT_EQ(antes.msecsTo(plat::Agora()), 3000);
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("AGUARDE A SENHA"), QStringLiteral("DIGITE A SENHA"), QString(),
                                       QStringLiteral("Transação aprovada"), QStringLiteral("Destaque a 2ª Via")}));
    for (const plat::Mensagem& m : r.mensagens()) {
        EXPECT_EQ(m.legenda, QStringLiteral("Atenção"));
        EXPECT_FALSE(m.pergunta);
    }
    plat::DefinirRelogio(&relogio);
}

// An administrative transaction on the fake TEF_DIAL manager: the voucher it answers prints in a
// management report on the menu's printer, activated by the TEF component through the menu's
// handlers; the printer stays active until the next printer button is done.
class MenuFiscalECFComTEF : public MenuFiscalECF {
protected:
    void SetUp() override
    {
        MenuFiscalECF::SetUp();
        GravarConfigInteiro(QStringLiteral("cbTEFGP"), int(TVOZaTEFDTipo::gpTefDial), cfg);
        GravarConfigInteiro(QStringLiteral("edTEFEsperaSleep"), 10, cfg);
    }
    void TearDown() override
    {
        gp.parar();
        MenuFiscalECF::TearDown();
    }

    testsupport::GerenciadorTEFDialFalso gp{dir.path()};
};

TEST_F(MenuFiscalECFComTEF, ComprovanteDaTransacaoAdministrativaNaImpressoraDoMenu)
{
    gp.iniciar(QStringLiteral("[ADM]\n009-000 = 0\n028-000 = 2\n029-001 = \"COMPROVANTE ADM\"\n"
                                      "029-002 = \"TERMINAL 01\"\n"));
    const auto f = abrir();
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btTransacoesADMTEFClick();

    EXPECT_EQ(gp.pedidos(), (QStringList{QStringLiteral("ADM"), QStringLiteral("CNF")}));
    // both copies, the second after the menu told the cashier once to tear off the first
    const QByteArray recebido = emu->recebido();
    EXPECT_EQ(recebido.count("COMPROVANTE ADM"), 2);
    EXPECT_EQ(recebido.count("TERMINAL 01"), 2);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Destaque a 2ª Via")});
    EXPECT_EQ(gravado().estado, estLivre);
    EXPECT_TRUE(f->VOZaTEFD1->Inicializado(TVOZaTEFDTipo::gpTefDial));
    EXPECT_TRUE(f->VOZaECF1->Ativo());

    emu->limparQuadros();
    f->btLeituraXClick();
    EXPECT_EQ(documentos(), QList<QByteArray>{QByteArray("\x06")});
    EXPECT_FALSE(f->VOZaECF1->Ativo());
}

// The printer refusing the report of the voucher: the TEF component asks whether to try again, and
// told No it undoes the transaction with the manager and fails; the menu shows that failure in the
// warning box.
TEST_F(MenuFiscalECFComTEF, ComprovanteRecusadoPelaImpressoraNaCaixaDeAviso)
{
    gp.iniciar(QStringLiteral("[ADM]\n009-000 = 0\n028-000 = 1\n029-001 = \"COMPROVANTE ADM\"\n"));
    const auto f = abrir();
    // the management report's opening (20) refused
    emu->falharComando(20, ecfteste::FalhaBematech::status(0, 0x01, 7));
    testsupport::RespondedorTeste r;
    r.responderProxima(false);
    r.esperar(2);
    f->btTransacoesADMTEFClick();

    EXPECT_EQ(gp.pedidos(), (QStringList{QStringLiteral("ADM"), QStringLiteral("NCN")}));
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?"),
                                       QStringLiteral("Última Transação TEF foi cancelada"),
                                       kErro + QStringLiteral("Impressão de Relatório Falhou")}));
    ASSERT_EQ(r.mensagens().size(), 3);
    EXPECT_EQ(r.mensagens()[2].legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens()[2].icone, plat::Icone::Aviso);
    EXPECT_FALSE(emu->recebido().contains("COMPROVANTE ADM"));
}

// The menu on a Sweda printer of the ST line: the X, the fiscal memory by the month's dates (complete
// and simplified) and the Z, each once, read back from the printer's state file.
TEST_F(MenuFiscalECF, LeiturasEReducaoZNaSweda)
{
    EstadoFiscalEmulado e;
    e.relogio = QDateTime(kHoje, QTime(14, 0));
    e.diaMovimento = kHoje;
    e.CRZ = 4;
    e.aliquotas[1] = {d("18.00"), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
    const QString arquivo = dir.filePath(QStringLiteral("sweda.estado"));
    e.gravar(arquivo);
    ecfteste::EmuladorSweda sweda(16, arquivo, 'H', "1.0");
    sweda.pollsImpressao(0);
    GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfSweda), cfg);
    GravarConfigTexto(QStringLiteral("CBECFPORTA"), sweda.porta(), cfg);
    const auto f = abrir();
    const auto documentosSweda = [&] {
        QList<QByteArray> r;
        for (const QByteArray& c : sweda.comandos())
            if (c == "13N" || c.startsWith("14") || c.startsWith("16"))
                r << c;
        sweda.limparComandos();
        return r;
    };
    sweda.limparComandos();
    f->btLeituraXClick();
    EXPECT_EQ(documentosSweda(), QList<QByteArray>{"13N"});
    f->btLeituraMFClick();
    EXPECT_EQ(documentosSweda(), QList<QByteArray>{"16" "011226" "191226"});
    f->btLeituraMFSClick();
    EXPECT_EQ(documentosSweda(), QList<QByteArray>{"16" "011226" "191226" "NS"});
    EXPECT_FALSE(f->VOZaECF1->Ativo());
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    f->btReducaoZClick();
    const QList<QByteArray> z = documentosSweda();
    ASSERT_EQ(z.size(), 1);
    EXPECT_TRUE(z[0].startsWith("14N")) << z[0].toStdString();
    EstadoFiscalEmulado depois;
    depois.carregar(arquivo);
    EXPECT_EQ(depois.CRZ, 5);
    EXPECT_EQ(depois.COO, 4);
    EXPECT_FALSE(f->VOZaECF1->Ativo());
}

}  // namespace
