// The e-mail composer: its attachments, the close question, and a send to the loopback mail server.
#include "ServidorSMTPTeste.h"

#include <frmEnvioEmail.h>

#include <ConfigArquivo.h>
#include <EmailSMTP.h>
#include <Projeto.h>

#include <DialogoArquivo.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Both tests start from an empty temporary program folder and a zeroed Projeto, and the form's
// questions go to respondedor instead of a real message box. Projeto and the program folder are
// shared by the whole process, so TearDown() undoes both.
class EnvioEmail : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so nothing is written under an
        // invalid folder.
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        ZerarProjeto();
    }
    void TearDown() override
    {
        ZerarProjeto();
        plat::DefinirPastaPrograma(QString());
    }
    QTemporaryDir pasta;
    RespondedorTeste respondedor;
};

}  // namespace

namespace {

// The file is closed when f goes out of scope, so the content is on disk by the time the caller
// uses the path. EXPECT is used because ASSERT cannot return from a function that gives back a
// value.
QString arquivoTeste(const QString& pasta, const QString& nome)
{
    const QString caminho = pasta + QLatin1Char('/') + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("conteudo");
    return caminho;
}

}  // namespace

// The composer's attachments: a file listed once, a missing one ignored, its name the text after the
// last "/"; with editing off nothing can be added or removed.
TEST_F(EnvioEmail, ComposicaoDeAnexos)
{
    const QString xml = arquivoTeste(pasta.path(), QStringLiteral("nota.fiscal.xml"));
    const QString pdf = arquivoTeste(pasta.path(), QStringLiteral("cupom.pdf"));
    // Four paths go in and two stay: the second xml is a duplicate and nao-existe.pdf is not on
    // disk, so index 0 is the xml and index 1 the pdf, in the order given.
    TfrmEnvioEmail f(nullptr, QString(), QString(), QString(),
                     QStringList{xml, xml, pasta.filePath(QStringLiteral("nao-existe.pdf")), pdf}, true);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Envio de Email"));
    ASSERT_EQ(f.cdsAnexos().size(), 2);
    EXPECT_EQ(f.cdsAnexos()[0].nome_arquivo, QStringLiteral("nota.fiscal.xml"));
    // The extension is what follows the last dot, so "nota.fiscal.xml" gives "xml" and not
    // "fiscal.xml".
    EXPECT_EQ(f.cdsAnexos()[0].extensao, QStringLiteral("xml"));
    EXPECT_EQ(f.cdsAnexos()[1].caminho, pdf);
    EXPECT_TRUE(f.btnAdicionarAnexo->isEnabled());
    EXPECT_TRUE(f.acRemoverAnexo->isEnabled());

    // Added through the file dialog.
    const QString outro = arquivoTeste(pasta.path(), QStringLiteral("outro.zip"));
    // The handler stands in for the user choosing a file. It captures outro by reference, so the
    // previous handler is kept and put back right after the click.
    const plat::ManipuladorArquivo anterior = plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) {
        return outro;
    });
    f.btnAdicionarAnexoClick();
    plat::DefinirManipuladorArquivo(anterior);
    ASSERT_EQ(f.cdsAnexos().size(), 3);
    EXPECT_EQ(f.cdsAnexos()[2].extensao, QStringLiteral("zip"));

    // Removal asks first; No keeps it.
    respondedor.responderProxima(false);
    f.RemoverAnexo();
    EXPECT_EQ(f.cdsAnexos().size(), 3);
    respondedor.responderProxima(true);
    f.RemoverAnexo();
    EXPECT_EQ(f.cdsAnexos().size(), 2);
    EXPECT_EQ(respondedor.mensagens().last().texto, QStringLiteral("Excluir anexo?"));

    // Here the attachment is one path rather than a list, and the last argument turns editing off.
    TfrmEnvioEmail fixo(nullptr, QString(), QStringLiteral("Envio de cupom fiscal"), QString(), pdf, false);
    ASSERT_EQ(fixo.cdsAnexos().size(), 1);
    EXPECT_FALSE(fixo.btnAdicionarAnexo->isEnabled());
    EXPECT_FALSE(fixo.acRemoverAnexo->isEnabled());
    // Calling the method directly goes past the disabled action, so the form itself has to refuse.
    // No answer is queued for a question.
    fixo.RemoverAnexo();
    EXPECT_EQ(fixo.cdsAnexos().size(), 1);

    // A subject filled in is something to lose: the close asks even when nothing was typed.
    respondedor.responderProxima(false);
    EXPECT_FALSE(fixo.FormCloseQuery());
    EXPECT_EQ(respondedor.mensagens().last().texto, QStringLiteral("Deseja sair sem enviar?"));
    respondedor.responderProxima(true);
    EXPECT_TRUE(fixo.FormCloseQuery());
    // An empty path adds no attachment, and with no field filled in the close goes through without
    // an answer being queued.
    TfrmEnvioEmail vazio(nullptr, QString(), QString(), QString(), QString(), true);
    EXPECT_TRUE(vazio.FormCloseQuery());
    EXPECT_TRUE(vazio.cdsAnexos().isEmpty());
}

// A send to the loopback mail server: Tag 1 and the form closes; a recipient holding CR LF is
// refused by the sender with nothing sent; a blank recipient is asked for.
TEST_F(EnvioEmail, EnvioDeEmail)
{
    Certificados certificados;
    ASSERT_TRUE(certificados.ok());
    // The port is read back from the server after it is made, and a value above 0 is required
    // before the mail settings point to it.
    ServidorSMTP servidor(certificados, ServidorSMTP::Opcoes());
    ASSERT_GT(servidor.porta(), 0);
    Projeto.MailHost = QStringLiteral("127.0.0.1");
    Projeto.MailPort = servidor.porta();
    Projeto.MailUsername = kUsuario;
    Projeto.MailPassword = kSenha;
    // QFile::copy() does not create folders, so CONF must exist before the certificate is copied
    // into it.
    QDir(pasta.path()).mkpath(QStringLiteral("CONF"));
    ASSERT_TRUE(QFile::copy(certificados.ca(), pasta.filePath(QStringLiteral("CONF/ca-email.pem"))));
    // The setting holds a path relative to the program folder, which SetUp() pointed at pasta. The
    // sender needs this CA to accept the loopback server's test certificate.
    GravarConfigTexto(QString::fromLatin1(kChaveCertificadoCAEmail), QStringLiteral("CONF/ca-email.pem"),
                      pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")));
    const QString pdf = arquivoTeste(pasta.path(), QStringLiteral("cupom.pdf"));

    // The recipient is only blanks, which must count as missing. The subject has a blank at each
    // end, and the server is later expected to receive it without them.
    TfrmEnvioEmail f(nullptr, QStringLiteral("   "), QStringLiteral(" Envio de cupom fiscal "), QStringLiteral("Segue anexo"), pdf,
                     false);
    respondedor.esperar();
    f.btnEnviarClick();
    // The whole list is compared, so an extra message would fail the test as well as a wrong one.
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Informe o destinatário!")});
    EXPECT_EQ(f.Tag, 0);

    // Passed on raw, the text after CR LF would reach the server as a second RCPT TO command and
    // add a recipient.
    f.edDestinatario->setText(QStringLiteral("ana@exemplo.com.br\r\nRCPT TO:<outro@exemplo.com.br>"));
    // Earlier messages are cleared so that the count below covers this attempt alone.
    respondedor.limpar();
    respondedor.esperar();
    f.btnEnviarClick();
    EXPECT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(f.Tag, 0);
    EXPECT_TRUE(servidor.eventos(QStringLiteral("mensagem")).isEmpty());

    // The blanks around a valid address must not stop the send.
    f.edDestinatario->setText(QStringLiteral(" ana@exemplo.com.br "));
    respondedor.limpar();
    respondedor.esperar();
    f.btnEnviarClick();
    EXPECT_EQ(respondedor.textos(), QStringList{QStringLiteral("Mensagem enviada com sucesso!")});
    // Tag stayed 0 after both refusals and becomes 1 only now, together with the Accepted result.
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const auto mensagens = servidor.eventos(QStringLiteral("mensagem"));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].value(QStringLiteral("assunto")).toString(), QStringLiteral("Envio de cupom fiscal"));
    EXPECT_EQ(mensagens[0].value(QStringLiteral("de_nome")).toString(), QStringLiteral("Kestrunova"));
    // Two parts are expected: the body text and the attached PDF.
    EXPECT_EQ(mensagens[0].value(QStringLiteral("partes")).toArray().size(), 2);
    // Sent: closing asks nothing.
    EXPECT_TRUE(f.FormCloseQuery());
}
