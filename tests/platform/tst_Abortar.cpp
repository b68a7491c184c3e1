// Silent abort, the error report and the modal seam.
#include <Abortar.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises the wrapper that turns a command's exceptions into a result, the modal call that a
// registered handler answers in place of a user, and the placing of windows inside the screen. The
// small dialogs count or use their first-show step, so its order relative to the handler and to
// the placing can be observed. The program folder, the modal handlers and the strict-mode callback
// outlive a test, so the tests that set them reset them before ending.
class DialogoBase : public plat::TDialogo {
    Q_OBJECT
public:
    using plat::TDialogo::TDialogo;
    int mostrado = 0;
    void FormShow() override { ++mostrado; }
};

// Has its own `Q_OBJECT`, hence its own class name, so a handler registered under the base's name
// is found only by looking up the inheritance chain.
class DialogoHerdeiro : public DialogoBase {
    Q_OBJECT
public:
    using DialogoBase::DialogoBase;
    QString campo;
};

TEST(Abortar, SilenciosoNaoMostraNadaEOutroErroVaiAoRelatorioEAoLog)
{
    QTemporaryDir pasta;
    // Sends the error log to the temporary folder, where the test reads it back as Log/erros.log.
    plat::DefinirPastaPrograma(pasta.path());
    testsupport::RespondedorTeste r;
    // An abort and a reported error both return false; only a command that runs to its end returns
    // true.
    EXPECT_FALSE(plat::ExecutarComando([] { plat::Abort(); }));
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_TRUE(plat::ExecutarComando([] {}));

    r.esperar(1);
    EXPECT_FALSE(plat::ExecutarComando([] { throw plat::Erro(QStringLiteral("Estoque insuficiente.")); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Estoque insuficiente."));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
    QFile log(pasta.filePath(QStringLiteral("Log/erros.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("plat::Erro: Estoque insuficiente.")));
    // Reset while the temporary folder still exists, so that later tests do not log to a deleted
    // path.
    plat::DefinirPastaPrograma(QString());
}

TEST(Modal, ManipuladorDaClasseBaseServeOHerdeiroEConfirmarPoeTag1)
{
    plat::RegistrarManipuladorModal(QStringLiteral("DialogoBase"), [](QDialog* d) {
        auto* h = qobject_cast<DialogoHerdeiro*>(d);
        EXPECT_TRUE(h);
        // `EXPECT_TRUE` does not stop the handler, so a failed cast must return here before the
        // pointer is used. The `int` conversion gives both returns the one type a lambda needs.
        if (!h)
            return int(QDialog::Rejected);
        h->campo = QStringLiteral("preenchido");
        // `Confirmar` sets both the accepted result, returned below, and Tag 1.
        h->Confirmar();
        return h->result();
    });
    DialogoHerdeiro d;
    EXPECT_EQ(d.Tag, 0);
    EXPECT_EQ(plat::ExecModal(&d), QDialog::Accepted);
    EXPECT_EQ(d.Tag, 1);
    EXPECT_EQ(d.campo, QStringLiteral("preenchido"));
    EXPECT_EQ(d.mostrado, 1);  // the dialog's first-show step ran before the handler
    plat::LimparManipuladoresModais();
}

TEST(Modal, DialogoSemManipuladorNoModoEstritoEhRecusadoEAvisado)
{
    QStringList inesperados;
    // The callback holds a reference to the local list, so it must be replaced before this test
    // returns.
    plat::DefinirModoEstrito([&](const QString& classe) { inesperados << classe; });
    DialogoBase d;
    EXPECT_EQ(plat::ExecModal(&d), QDialog::Rejected);
    EXPECT_EQ(d.Tag, 0);
    EXPECT_EQ(inesperados, QStringList{QStringLiteral("DialogoBase")});
    plat::DefinirModoEstrito([](const QString& classe) {
        ADD_FAILURE() << "unexpected modal dialog " << classe.toStdString();
    });
}

class DialogoQueAlarga : public plat::TDialogo {
    Q_OBJECT
public:
    using plat::TDialogo::TDialogo;
    int largura = 0;
    // Keeps the height and takes `largura` as the new width, so the field must be set before the
    // dialog is shown.
    void FormShow() override { resize(largura, height()); }
};

TEST(Modal, JanelaFicaDentroDaTela)
{
    const QRect area(0, 0, 1366, 728);
    struct Caso {
        QRect janela;
        QPoint esperado;
    };
    // Second case: 173 + 1248 = 1421, which is 55 past 1366, so x becomes 118. Third: 400 + 400 =
    // 800, which is 72 past 728, so y becomes 328.
    const Caso casos[] = {
        {QRect(100, 50, 800, 600), QPoint(100, 50)},     // already inside
        {QRect(173, 10, 1248, 640), QPoint(118, 10)},    // its right side out: moved back as little as needed
        {QRect(500, 400, 600, 400), QPoint(500, 328)},   // its bottom out
        {QRect(-30, -5, 400, 300), QPoint(0, 0)},        // top-left out
        {QRect(200, 100, 1500, 900), QPoint(0, 0)},      // larger than the screen: its top-left corner inside
    };
    for (const Caso& c : casos)
        EXPECT_EQ(plat::PosicaoDentroDaArea(c.janela, area), c.esperado) << c.janela.x() << "," << c.janela.y();

    // A dialog that FormShow widens after Qt placed it is brought back inside its screen.
    DialogoQueAlarga d;
    d.resize(300, 200);
    const QRect tela = d.screen()->availableGeometry();
    // At 300 wide the dialog fits here with 20 pixels to spare on the right; widened to the screen
    // less 40, it would run far past the edge.
    d.move(tela.x() + tela.width() - 320, tela.y() + 10);
    d.largura = tela.width() - 40;
    d.show();
    // The width is checked too, so the dialog must have been moved into the screen and not shrunk
    // to fit.
    EXPECT_EQ(d.width(), tela.width() - 40);
    EXPECT_TRUE(tela.contains(d.frameGeometry())) << d.frameGeometry().x() << " " << d.frameGeometry().width();
    d.hide();
}

}  // namespace

#include "tst_Abortar.moc"
