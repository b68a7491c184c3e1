// The cash closing's mail thread against a real SMTP server on the loopback: sender, subject, body in
// ISO-8859-1, two recipients and the attachment; the account copied when the thread was made; the PDF
// removed after a success and after a refused connection (kept when told to); the thread releasing
// itself.
#include "ConfigArquivo.h"
#include "EnvioEmailThread.h"
#include "Projeto.h"
#include "ServidorSMTPTeste.h"

#include <PastaPrograma.h>

#include <QCoreApplication>
#include <QPointer>

using namespace testsupport;

namespace {

// Gives each test a program folder of its own and an account in the global Projeto that points at
// the loopback. The certificates are made once for the suite and shared; the server, where one is
// needed, is started by the test, which then sets its port in Projeto before creating the thread.
class EnvioEmailThreadTeste : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificados = new Certificados; }
    static void TearDownTestSuite()
    {
        delete s_certificados;
        s_certificados = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_certificados->ok());
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
        ZerarProjeto();
        Projeto.MailHost = QStringLiteral("127.0.0.1");
        Projeto.MailUsername = kUsuario;
        Projeto.MailPassword = kSenha;
        QDir(m_pasta.path()).mkpath(QStringLiteral("CONF"));
        // The folder has to exist first, since QFile::copy creates none. The configuration then
        // names this CA file by its path relative to the program folder, so the local server's
        // certificate can be checked against it.
        ASSERT_TRUE(QFile::copy(s_certificados->ca(), m_pasta.filePath(QStringLiteral("CONF/ca-email.pem"))));
        GravarConfigTexto(QString::fromLatin1(kChaveCertificadoCAEmail), QStringLiteral("CONF/ca-email.pem"),
                          plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    }

    void TearDown() override
    {
        ZerarProjeto();
        plat::DefinirPastaPrograma(QString());
    }

    QString pdf()
    {
        QDir(m_pasta.path()).mkpath(QStringLiteral("tmp"));
        const QString caminho = m_pasta.filePath(QStringLiteral("tmp/Caixa14-12-2026(cod-37).pdf"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 resumo do caixa\n");
        return caminho;
    }

    // Waits (bounded) until the thread has released itself.
    static bool terminou(QPointer<TEnvioEmailThread>& t)
    {
        // QPointer turns null when the thread object is destroyed, so it can be polled without
        // touching freed memory. Events are processed in between for whatever the thread posts
        // here. 3000 rounds of 10 ms give up after about 30 seconds, and the result is then false.
        for (int i = 0; i < 3000 && t; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return t.isNull();
    }

    static Certificados* s_certificados;
    QTemporaryDir m_pasta;
};

Certificados* EnvioEmailThreadTeste::s_certificados = nullptr;

TEST_F(EnvioEmailThreadTeste, EntregaComACopiaDaContaEApagaOAnexo)
{
    ServidorSMTP servidor(*s_certificados, ServidorSMTP::Opcoes());
    ASSERT_GT(servidor.porta(), 0);
    Projeto.MailPort = servidor.porta();
    const QString anexo = pdf();
    // The last flag creates the thread without starting it, which leaves time to rewrite the
    // account before start(); the other tests pass false and call no start(). The flag before it
    // asks for the attachment to be removed.
    QPointer<TEnvioEmailThread> t = new TEnvioEmailThread(
        QStringLiteral("Kestrunova"), QStringLiteral("ana@exemplo.com.br, bruno@exemplo.com.br"),
        QStringLiteral("Fechamento de caixa"), QStringLiteral("BAR SÃO JOÃO - Fechamento de caixa (mensagem automática)"),
        anexo, true, true);
    // A log-off and another login rewrite the account before the mail goes out.
    Projeto.MailHost = QStringLiteral("outro.exemplo");
    // A thread that read Projeto while running would try this other account, and the local server
    // would receive no message.
    Projeto.MailPort = portaLivre();
    Projeto.MailUsername = QStringLiteral("outro@exemplo.com");
    Projeto.MailPassword = QStringLiteral("outra");
    t->start();
    ASSERT_TRUE(terminou(t));
    EXPECT_FALSE(QFile::exists(anexo));
    const auto mensagens = servidor.eventos(QStringLiteral("mensagem"));
    ASSERT_EQ(mensagens.size(), 1);
    const QJsonObject m = mensagens.at(0);
    EXPECT_EQ(m.value(QStringLiteral("de")).toString(), kUsuario);
    EXPECT_EQ(m.value(QStringLiteral("de_nome")).toString(), QStringLiteral("Kestrunova"));
    EXPECT_EQ(m.value(QStringLiteral("assunto")).toString(), QStringLiteral("Fechamento de caixa"));
    EXPECT_EQ(textos(m.value(QStringLiteral("para"))),
              (QStringList{QStringLiteral("ana@exemplo.com.br"), QStringLiteral("bruno@exemplo.com.br")}));
    const QJsonArray partes = m.value(QStringLiteral("partes")).toArray();
    ASSERT_EQ(partes.size(), 2);
    const QJsonObject texto = partes.at(0).toObject();
    EXPECT_EQ(texto.value(QStringLiteral("charset")).toString(), QStringLiteral("iso-8859-1"));
    // Compared as bytes: in UTF-8 each accented letter would take two bytes instead of one, and
    // the comparison would fail.
    EXPECT_EQ(QByteArray::fromBase64(texto.value(QStringLiteral("conteudo")).toString().toLatin1()),
              QStringLiteral("BAR SÃO JOÃO - Fechamento de caixa (mensagem automática)").toLatin1());
    const QJsonObject a = partes.at(1).toObject();
    EXPECT_EQ(a.value(QStringLiteral("arquivo")).toString(), QStringLiteral("Caixa14-12-2026(cod-37).pdf"));
    EXPECT_EQ(QByteArray::fromBase64(a.value(QStringLiteral("conteudo")).toString().toLatin1()),
              QByteArray("%PDF-1.4 resumo do caixa\n"));
}

// Nothing listens on the port, so the connection is refused. The two threads differ in the removal
// flag alone.
TEST_F(EnvioEmailThreadTeste, ConexaoRecusadaApagaOAnexoESemApagarOGuarda)
{
    Projeto.MailPort = portaLivre();
    const QString anexo = pdf();
    QPointer<TEnvioEmailThread> t = new TEnvioEmailThread(QStringLiteral("Kestrunova"), QStringLiteral("a@x.com"),
                                                          QStringLiteral("Fechamento de caixa"), QStringLiteral("x"),
                                                          anexo, true, false);
    ASSERT_TRUE(terminou(t));
    EXPECT_FALSE(QFile::exists(anexo));

    // The first thread removed the file, so it is written again under the same path, which `anexo`
    // still holds.
    pdf();
    t = new TEnvioEmailThread(QStringLiteral("Kestrunova"), QStringLiteral("a@x.com"), QStringLiteral("Fechamento de caixa"),
                              QStringLiteral("x"), anexo, false, false);
    ASSERT_TRUE(terminou(t));
    EXPECT_TRUE(QFile::exists(anexo));
}

}  // namespace
