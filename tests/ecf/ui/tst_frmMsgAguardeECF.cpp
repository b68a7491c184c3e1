// The drivers' waiting window on the offscreen platform, shown through the modal seam as the program
// shows it: its look and size, the closing key, a procedure that raises, a second window asked for
// while one is up.
#include "DonoECFTeste.h"
#include "DriverQuadroTeste.h"
#include "EmuladorQuadroTeste.h"
#include "FalhaECF.h"

#include <VOZaECFClass.h>
#include <VOZaECFJanelaMsg.h>
#include <frmMsgAguardeECF.h>

#include <Modal.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

using ecfteste::DonoECFTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

// Finds the window the way a user would, among the visible top-level widgets, since the component
// does not hand it out; null when none is showing.
TfrmMsgAguardeECF* janelaAberta()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmMsgAguardeECF*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Counts hidden windows too, so one that was merely hidden and never destroyed still shows up as a
// leftover.
int janelasExistentes()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<TfrmMsgAguardeECF*>(w) != nullptr;
    return n;
}

class JanelaAguardeECF : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screens, like the modal handler below, are registered globally; TearDown undoes both
        // so that later tests start without them.
        ecfui::InstalarTelasECF();
        // The window runs its own loop, as in the program.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmMsgAguardeECF"), [](QDialog* d) { return d->exec(); });
        // The main window needs a known place and has to be visible: the waiting window is
        // expected at its centre.
        principal.setGeometry(100, 100, 800, 600);
        principal.show();
        ecf.OnMsgAguarde = [this](const QString& m) { mensagens << m; };
    }
    void TearDown() override
    {
        plat::LimparManipuladoresModais();
        DefinirTelasECF(nullptr);
    }

    QMainWindow principal;
    DonoECFTeste dono;
    // Declared after `dono` because it takes its address: members are built in this order and
    // destroyed in reverse, so the owner outlives the component.
    TVOZaECFClass ecf{&dono};
    QStringList mensagens;
};

TEST_F(JanelaAguardeECF, ProcedimentoSobAJanelaModalNaCorDoComponente)
{
    dono.fonte = QFont(QStringLiteral("Sans"), 14);
    // An ASSERT inside the lambda returns from the lambda alone, so this flag is what proves to
    // the test body that the procedure ran.
    bool rodou = false;
    EXPECT_TRUE(ecf.FormMsgDoProcedure(
        [&] {
            rodou = true;
            TfrmMsgAguardeECF* j = janelaAberta();
            ASSERT_NE(j, nullptr);
            EXPECT_TRUE(j->isModal());
            EXPECT_TRUE(j->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_TRUE(j->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(ecf.FormMsgEstado(), fmsProcessando);
            // The window shows the line break as a blank, while the event receives the text as it
            // was given; the list checked at the end still has the break.
            ecf.FormMsgPinta(QStringLiteral("Aguardando a resposta\nda Impressora"));
            EXPECT_EQ(j->Texto(), QStringLiteral("Aguardando a resposta da Impressora"));
            // The huge rectangle lets the text be measured without wrapping. The window must be 20
            // pixels wider and 10 higher than that measure.
            const QRect texto = QFontMetrics(j->font()).boundingRect(QRect(0, 0, 10000, 10000),
                                                                     Qt::AlignLeft | Qt::AlignTop, j->Texto());
            EXPECT_EQ(j->size(), QSize(texto.width() + 20, texto.height() + 10));
            // Centres are whole pixels, so odd and even sizes can differ slightly; a total
            // distance of 2 is accepted.
            EXPECT_LE((j->geometry().center() - principal.frameGeometry().center()).manhattanLength(), 2);
            // neither Esc nor a close request ends the window while the procedure runs
            QTest::keyClick(j, Qt::Key_Escape);
            j->close();
            EXPECT_TRUE(j->isVisible());
        },
        0));
    EXPECT_TRUE(rodou);
    EXPECT_EQ(ecf.FormMsgEstado(), fmsConcluido);
    EXPECT_EQ(janelasExistentes(), 0);
    // The closing empty message is what the component sends when the window goes away.
    EXPECT_EQ(mensagens, (QStringList{QStringLiteral("Aguardando a resposta\nda Impressora"), QString()}));
}

TEST_F(JanelaAguardeECF, TeclaQueInterrompe)
{
    // The closing key is compared without regard to case: 'A' is met by an event whose text is
    // "a". Esc matches 27 although its event carries no text. A key of 0 means that no key
    // interrupts, so Esc is then ignored and the procedure ends normally.
    const struct {
        quint16 fechar;
        Qt::Key tecla;
        const char* texto;
        TVOZaFormMsgEstado estado;
    } casos[] = {
        {27, Qt::Key_Escape, "", fmsAbortado},
        {27, Qt::Key_X, "x", fmsConcluido},
        {'A', Qt::Key_A, "a", fmsAbortado},
        {13, Qt::Key_Return, "\r", fmsAbortado},
        {0, Qt::Key_Escape, "", fmsConcluido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fechar);
        // Filled inside the procedure, because the state read after the call is already the final
        // one.
        TVOZaFormMsgEstado durante = fmsNenhum;
        ecf.FormMsgDoProcedure(
            [&] {
                TfrmMsgAguardeECF* j = janelaAberta();
                ASSERT_NE(j, nullptr);
                QKeyEvent e(QEvent::KeyPress, c.tecla, Qt::NoModifier, QString::fromLatin1(c.texto));
                // sendEvent delivers the key before it returns, so the next line sees its effect
                // without running the event loop.
                QApplication::sendEvent(j, &e);
                durante = ecf.FormMsgEstado();
            },
            c.fechar);
        // An abort is visible at once, while the procedure is still running; with a key that does
        // not match, the state stays fmsProcessando until the end.
        EXPECT_EQ(durante, c.estado == fmsAbortado ? fmsAbortado : fmsProcessando);
        EXPECT_EQ(ecf.FormMsgEstado(), c.estado);
        EXPECT_EQ(janelasExistentes(), 0);
    }
}

TEST_F(JanelaAguardeECF, ChamadaRecursivaERecusadaEAJanelaFica)
{
    FalhaECF segunda;
    ecf.FormMsgDoProcedure(
        [&] {
            // The inner failure is caught here and kept as a value. If it escaped, it would end
            // the outer procedure, and the checks that the first window survives would not run.
            segunda = falhaDe([&] { ecf.FormMsgDoProcedure([] {}, 0); });
            EXPECT_NE(janelaAberta(), nullptr);
            EXPECT_EQ(ecf.FormMsgEstado(), fmsProcessando);
        },
        0);
    EXPECT_EQ(segunda,
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Erro. Chamada recurssiva de FormMsgDoProcedure")}));
    // The refused call leaves no mark on the outer one, which still ends as concluded.
    EXPECT_EQ(ecf.FormMsgEstado(), fmsConcluido);
    EXPECT_EQ(janelasExistentes(), 0);
}

TEST_F(JanelaAguardeECF, ErroDoProcedimentoSaiComoEVOZaECFErro)
{
    // Whatever the procedure throws, the caller receives EVOZaECFErro with the original message:
    // even the more specific EVOZaECFSemPapel arrives under that class.
    const struct {
        const char* caso;
        std::function<void()> procedimento;
        FalhaECF esperada;
    } casos[] = {
        {"um erro da impressora", [] { throw EVOZaECFSemPapel(QStringLiteral("FIM DE PAPEL")); },
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("FIM DE PAPEL")}},
        {"um erro qualquer", [] { throw std::runtime_error("disco cheio"); },
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("disco cheio")}},
        // a failure without words is still a failure
        {"um erro sem mensagem", [] { throw std::runtime_error(""); }, {QStringLiteral("EVOZaECFErro"), QString()}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The successful call at the end of each pass also sends messages, so the list is emptied
        // before the next failure is checked.
        mensagens.clear();
        EXPECT_EQ(falhaDe([&] { ecf.FormMsgDoProcedure(c.procedimento, 0); }), c.esperada);
        EXPECT_EQ(janelasExistentes(), 0);
        EXPECT_EQ(mensagens, QStringList{QString()});
        // the next procedure starts afresh
        EXPECT_TRUE(ecf.FormMsgDoProcedure([] {}, 0));
    }
}

TEST_F(JanelaAguardeECF, SemBloquearAJanelaNaoEModal)
{
    ecf.SetBloqueiaMouseTeclado(false);
    // Starts as true so that the test fails if the procedure never runs or finds no window.
    bool modal = true;
    ecf.FormMsgDoProcedure(
        [&] {
            TfrmMsgAguardeECF* j = janelaAberta();
            ASSERT_NE(j, nullptr);
            modal = j->isModal() || QApplication::activeModalWidget() == j;
        },
        0);
    EXPECT_FALSE(modal);
    EXPECT_EQ(janelasExistentes(), 0);
}

TEST_F(JanelaAguardeECF, SoComAJanelaPrincipalAVista)
{
    // The pointer is used directly below, so a null one has to stop the test here.
    ASSERT_NE(TelasECF(), nullptr);
    EXPECT_TRUE(TelasECF()->JanelaPrincipalVisivel());
    principal.hide();
    EXPECT_FALSE(TelasECF()->JanelaPrincipalVisivel());
}

// A command whose reply takes a while is read under the window, which counts down and goes away.
TEST_F(JanelaAguardeECF, ComandoLidoSobAJanela)
{
    ecfteste::EmuladorQuadroTeste emu(9);
    DonoECFTeste donoPorta(emu.porta());
    quadroteste::TVOZaECFQuadroTeste d(&donoPorta);
    d.SetTimeOut(5);
    // A start time of 0 lets the message appear even for a reply delayed as briefly as the one
    // arranged below.
    d.SetTempoInicioMsg(0);
    d.Ativar();
    // the event hears each message just before the window paints it
    QStringList vistas;
    // Attached after Ativar, so messages from the activation are not collected. The empty text
    // that clears the window is skipped, leaving the wording alone in the list.
    d.OnMsgAguarde = [&](const QString& m) {
        if (janelaAberta() && !m.isEmpty())
            vistas << m;
    };
    // Set after the activation so that the pause falls on the reply to GetNumCupom.
    emu.pausarApos(0, 300);
    EXPECT_EQ(d.GetNumCupom(), QStringLiteral("000000"));
    // front() on an empty list is undefined, hence the ASSERT before it.
    ASSERT_FALSE(vistas.isEmpty());
    // within two seconds of the deadline being set the window says the printer is at work
    EXPECT_EQ(vistas.front(), QStringLiteral("Impressora está trabalhando"));
    EXPECT_EQ(d.FormMsgEstado(), fmsConcluido);
    EXPECT_EQ(janelasExistentes(), 0);
}

}  // namespace
