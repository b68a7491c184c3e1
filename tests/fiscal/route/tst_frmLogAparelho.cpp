// The SAT log viewer: logSAT.txt of the program folder scrolled to its end, "Copiar Tudo" to the
// clipboard with its message, and a missing file told without opening the viewer.
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <frmLogAparelho.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own program folder, so the log path resolves inside it and starts with no log
// there.
class LogAparelho : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programa.isValid());
        plat::DefinirPastaPrograma(programa.path());
    }
    void TearDown() override
    {
        // The modal handlers capture the test's local variables by reference, so they must not
        // outlive the test.
        plat::LimparManipuladoresModais();
        plat::DefinirPastaPrograma(QString());
    }
    QTemporaryDir programa;
};

}  // namespace

TEST_F(LogAparelho, MostraOFimECopiaTudo)
{
    QString texto;
    // Three hundred lines are enough to overflow the text box, which the scroll checks need. For i
    // = 7 the line is "20261218000007|INFO|linha número 7", the first number being padded to six
    // digits.
    for (int i = 1; i <= 300; ++i)
        texto += QStringLiteral("20261218%1|INFO|linha número %2\n").arg(i, 6, 10, QLatin1Char('0')).arg(i);
    QFile f(TfrmLogAparelho::ArquivoLog());
    // The path is checked before the file is opened, so a wrong one ends the test without writing
    // outside the temporary folder.
    ASSERT_EQ(TfrmLogAparelho::ArquivoLog(), programa.path() + QStringLiteral("/logSAT.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
    // Closing flushes the buffered text, so the viewer reads the complete file.
    f.close();

    int vistos = 0;
    testsupport::RespondedorTeste r;
    r.esperar(1);
    // This runs in place of the dialog's own event loop, and its return value becomes the modal
    // result.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogAparelho"), [&](QDialog* d) {
        ++vistos;
        auto* l = static_cast<TfrmLogAparelho*>(d);
        // The scroll bar's range depends on the laid-out size of the text box, so the dialog is
        // shown before the range is read.
        l->show();
        EXPECT_EQ(l->windowTitle(), QStringLiteral("Log Aparelho SAT"));
        EXPECT_EQ(l->mmoLog->toPlainText(), texto);
        EXPECT_TRUE(l->mmoLog->isReadOnly());
        const QScrollBar* barra = l->mmoLog->verticalScrollBar();
        EXPECT_GT(barra->maximum(), 0);
        EXPECT_EQ(barra->value(), barra->maximum());
        // With the clipboard emptied first, the text found afterwards can only come from the
        // button.
        QGuiApplication::clipboard()->clear();
        l->btnCopiarTudo->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), texto);
        l->btnSair->click();
        return l->result();
    });
    MostrarLogAparelho();
    // The checks in the handler count only if it ran, and this proves it ran exactly once.
    EXPECT_EQ(vistos, 1);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Conteúdo copiado com sucesso!"));
}

TEST_F(LogAparelho, SemArquivoAvisaENaoAbre)
{
    int vistos = 0;
    // The handler only counts: if the viewer did open, the test would fail on vistos instead of
    // waiting for a user.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogAparelho"), [&](QDialog*) {
        ++vistos;
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    r.esperar(1);
    MostrarLogAparelho();
    EXPECT_EQ(vistos, 0);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
    // The wording is left free, but the message must name the full path that was looked for.
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(TfrmLogAparelho::ArquivoLog())) << r.mensagens().at(0).texto.toStdString();
}
