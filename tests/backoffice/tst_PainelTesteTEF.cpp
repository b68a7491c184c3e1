// The settings form's TEF test panel: its simulated fiscal printer, the refusal of the
// administrative function unless the printer is free, and the messages of the card component.
#include <PainelTesteTEF.h>
#include <RespondedorTeste.h>
#include <VOZaTEFD.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::RespondedorTeste;

class PainelTesteTEF : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Folder and clock are set for the whole program, before the panel is built, so its
        // constructor already sees the temporary folder and the manual time.
        plat::DefinirPastaPrograma(pasta.path());
        relogioAnterior = plat::DefinirRelogio(&relogio);
        gps = new QComboBox(&dono);
        gps->addItems({QStringLiteral("Todos"), QStringLiteral("gpTefDial"), QStringLiteral("gpTefDisc")});
        painel = new TPainelTesteTEF(nullptr, gps, &dono);
    }
    // The clock must be put back because relogio is a member and is destroyed with the fixture;
    // the program would otherwise keep a pointer to a dead object.
    void TearDown() override
    {
        plat::DefinirRelogio(relogioAnterior);
        plat::DefinirPastaPrograma(QString());
    }

    // Fires the component's event directly, as a card transaction would, so no payment manager is
    // needed. The result starts at -1, which tells a handler that left it alone from one that
    // answered 1.
    int comandar(TVOZaTEFDOperacaoECF op)
    {
        int r = -1;
        painel->TEF()->OnComandaECF(op, nullptr, r);
        return r;
    }
    QString info(TVOZaTEFDInfoECF op)
    {
        QString r;
        painel->TEF()->OnInfoECF(op, r);
        return r;
    }
    int mensagem(TVOZaTEFDOperacaoMensagem op, const QString& texto)
    {
        int r = -1;
        painel->TEF()->OnExibeMsg(op, texto, r);
        return r;
    }
    // Turns the refusal into text that can be compared. A call that goes through gives "sem
    // exceção", so an expected refusal that does not come fails the comparison.
    QString admRecusado()
    {
        try {
            painel->ADM();
        } catch (const EVOZaTEFDErro& e) {
            return e.mensagem();
        }
        return QStringLiteral("sem exceção");
    }

    QTemporaryDir pasta;
    // Time moves only when the program's waits advance it, so the tests can measure a pause
    // exactly without spending it.
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0))};
    plat::IRelogio* relogioAnterior = nullptr;
    QWidget dono;
    QComboBox* gps = nullptr;
    TPainelTesteTEF* painel = nullptr;
};

TEST_F(PainelTesteTEF, ImpressoraSimuladaEADMSoComEstadoLivre)
{
    using Op = TVOZaTEFDOperacaoECF;
    // The simulated printer starts free ("L"), with its amounts as fixed texts.
    EXPECT_EQ(info(TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("L"));
    EXPECT_EQ(info(TVOZaTEFDInfoECF::ineSubTotal), QStringLiteral("0,00"));
    EXPECT_EQ(info(TVOZaTEFDInfoECF::ineTotalAPagar), QStringLiteral("0"));

    // A subtotal with a discount puts the receipt into payment: the administrative function waits.
    int r = -1;
    painel->TEF()->OnComandaECFSubtotaliza(plat::Decimal(), r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(info(TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("P"));
    EXPECT_EQ(admRecusado(), QStringLiteral("Estado do Simulador ECF deve ser Livre"));

    // Closing a sale frees it; closing a report or a linked receipt leaves "R".
    EXPECT_EQ(comandar(Op::opeFechaCupom), 1);
    EXPECT_EQ(info(TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("L"));
    for (const Op op : {Op::opeFechaGerencial, Op::opeFechaVinculado}) {
        // Set back to free in every round: the close before it left "R", and the second check
        // would otherwise pass without the event doing anything.
        painel->SetEstadoSimulado(TPainelTesteTEF::EstadoLivre);
        EXPECT_EQ(comandar(op), 1);
        EXPECT_EQ(info(TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("R"));
        EXPECT_EQ(admRecusado(), QStringLiteral("Estado do Simulador ECF deve ser Livre"));
    }
    painel->SetEstadoSimulado(2);
    EXPECT_EQ(info(TVOZaTEFDInfoECF::ineEstadoECF), QStringLiteral("O"));

    // The log of the steps and the copies.
    painel->mmTestes->clear();
    EXPECT_EQ(comandar(Op::opeAbreGerencial), 1);
    EXPECT_EQ(comandar(Op::opeSubTotalizaCupom), 1);
    EXPECT_EQ(comandar(Op::opeImprimePagamentos), 1);
    const QDateTime antes = plat::Agora();
    EXPECT_EQ(comandar(Op::opePulaLinhas), 1);
    // Skipping lines waits 200 ms. The exact comparison holds because the clock is manual.
    EXPECT_EQ(antes.msecsTo(plat::Agora()), 200);
    // A copy is logged as a heading for its kind, "VINCULADO:", and then its lines in order.
    painel->TEF()->OnComandaECFImprimeVia(TVOZaTEFDTipoRelatorio::trVinculado, 1,
                                          {QStringLiteral("VIA 1"), QStringLiteral("FIM")}, r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(painel->mmTestes->toPlainText(), QStringLiteral("Abre Gerencial\nSub Totaliza\nImprimePagamentos\n"
                                                              "PulaLinhas\nVINCULADO:\nVIA 1\nFIM"));
}

TEST_F(PainelTesteTEF, MensagensDoOperadorDoClienteEDestaqueDaVia)
{
    using Msg = TVOZaTEFDOperacaoMensagem;
    // isHidden() and not isVisible(): the owner window is never shown, so isVisible() would be
    // false for every child.
    EXPECT_TRUE(painel->pnMensagens->isHidden());
    mensagem(Msg::opmExibirMsgOperador, QStringLiteral("PASSE O CARTAO"));
    EXPECT_FALSE(painel->pnMensagens->isHidden());
    EXPECT_FALSE(painel->pnOperador->isHidden());
    EXPECT_TRUE(painel->pnCliente->isHidden());

    // The highlighted copy holds the operator line about 3 seconds and then gives it back.
    const QDateTime inicio = plat::Agora();
    // The highlight returns only after its wait. The upper limit of 3400 ms leaves room for a wait
    // made in steps that runs a little over 3 seconds.
    mensagem(Msg::opmDestaqueVia, QStringLiteral("Destaque a 2ª Via"));
    const qint64 passados = inicio.msecsTo(plat::Agora());
    EXPECT_GE(passados, 3000);
    EXPECT_LT(passados, 3400);
    EXPECT_EQ(painel->lbOperador->text(), QStringLiteral("PASSE O CARTAO"));

    mensagem(Msg::opmExibirMsgCliente, QStringLiteral("DIGITE A SENHA"));
    EXPECT_FALSE(painel->pnCliente->isHidden());
    // The area that holds both lines must hide once neither the operator nor the customer has a
    // message left.
    mensagem(Msg::opmRemoverMsgOperador, QString());
    mensagem(Msg::opmRemoverMsgCliente, QString());
    EXPECT_TRUE(painel->pnMensagens->isHidden());

    RespondedorTeste resp;
    resp.esperar();
    // The answer comes back through the event's result: OK gives mrOk, and the "No" set for the
    // next question gives mrNo.
    EXPECT_EQ(mensagem(Msg::opmOK, QStringLiteral("Transação aprovada")), VOZaTEFDModal::mrOk);
    resp.responderProxima(false);
    EXPECT_EQ(mensagem(Msg::opmYesNo, QStringLiteral("Imprimir novamente ?")), VOZaTEFDModal::mrNo);
    ASSERT_EQ(resp.mensagens().size(), 2);
    EXPECT_EQ(resp.mensagens().at(0).texto, QStringLiteral("Transação aprovada"));
    EXPECT_EQ(resp.mensagens().at(0).icone, plat::Icone::Informacao);
}

TEST_F(PainelTesteTEF, EscolhaDoGerenciadorEInicializacaoRecusada)
{
    // Changing the selection is enough: the panel's choice and the component's current manager
    // both follow without a click.
    gps->setCurrentIndex(2);
    EXPECT_EQ(painel->GPEscolhido(), TVOZaTEFDTipo::gpTefDisc);
    EXPECT_EQ(painel->TEF()->GPAtual(), TVOZaTEFDTipo::gpTefDisc);
    // The manager's program is not running here: the error shows, the button keeps its caption.
    RespondedorTeste resp;
    resp.esperar();
    painel->btInicializar->click();
    EXPECT_EQ(painel->btInicializar->text(), QStringLiteral("Inicializar"));
    ASSERT_EQ(resp.mensagens().size(), 1);
    EXPECT_EQ(resp.mensagens().at(0).icone, plat::Icone::Erro);
    // Looks only for the manager's name, so the rest of the wording may change; the same name must
    // also reach the log.
    EXPECT_TRUE(resp.mensagens().at(0).texto.contains(QStringLiteral("TEF_Disc"))) << resp.mensagens().at(0).texto.toStdString();
    EXPECT_TRUE(painel->mmTestes->toPlainText().contains(QStringLiteral("TEF_Disc")));
    // A failed start must not tick the status box as if the manager were running.
    EXPECT_FALSE(painel->ckStatus[1]->isChecked());
}

}  // namespace
