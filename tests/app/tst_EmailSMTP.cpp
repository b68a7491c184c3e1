// The e-mail sender against a real SMTP server on the loopback (aiosmtpd) with certificates made
// here: implicit TLS, STARTTLS, certificate checks, the failure messages and the message itself.
#include "ConfigArquivo.h"
#include "EmailSMTP.h"
#include "Projeto.h"
#include "ServidorSMTPTeste.h"

#include <PastaPrograma.h>
#include <RespondedorTeste.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace testsupport;

// Drives the e-mail sender through two entry points and compares what it reports with what the
// test server recorded. EnviarEmailSMTP takes the account from the global Projeto and reports in
// message boxes, which a responder captures; EnviarMensagemEmail takes an explicit account and
// returns a result. The fixture gives each test its own temporary program folder and a reset
// Projeto, while the certificates are shared by the whole suite. A test that uses EnviarEmailSMTP
// must set MailPort, and must call confiarNaCA before sending if the server's certificate is to be
// accepted. Two tests need no server: the port-to-mode table and the header check on a built
// message.
class EmailSMTP : public ::testing::Test {
protected:
    // Built once for the suite and reached by the tests through a const reference, so no test can
    // change what the next one uses.
    static void SetUpTestSuite() { s_certificados = new Certificados; }
    static void TearDownTestSuite()
    {
        delete s_certificados;
        s_certificados = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without
        // certificates or a folder. TearDown still runs.
        ASSERT_TRUE(s_certificados->ok());
        ASSERT_TRUE(m_pasta.isValid());
        // The program folder and Projeto are process-wide, so whatever is set here has to be
        // undone in TearDown. MailPort is left to each test, because it depends on the server that
        // test starts.
        plat::DefinirPastaPrograma(m_pasta.path());
        ZerarProjeto();
        Projeto.MailHost = QStringLiteral("127.0.0.1");
        Projeto.MailUsername = kUsuario;
        Projeto.MailPassword = kSenha;
    }

    void TearDown() override
    {
        ZerarProjeto();
        // m_pasta deletes its folder when the fixture is destroyed, just after this, so the global
        // path must not keep pointing at it.
        plat::DefinirPastaPrograma(QString());
    }

    const Certificados& certificados() const { return *s_certificados; }

    // The CA setting, as a path under the program folder (the file is copied there).
    void confiarNaCA()
    {
        // QFile::copy does not create missing folders, so CONF must exist first. It also refuses
        // to overwrite, so a second call in the same test works only after the old copy is
        // removed. A failed ASSERT here leaves only this helper, not the calling test.
        QDir(m_pasta.path()).mkpath(QStringLiteral("CONF"));
        ASSERT_TRUE(QFile::copy(certificados().ca(), m_pasta.filePath(QStringLiteral("CONF/ca-email.pem"))));
        GravarConfigTexto(QString::fromLatin1(kChaveCertificadoCAEmail), QStringLiteral("CONF/ca-email.pem"),
                          plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    }

    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void. The file is flushed and closed when f goes out of scope, so
        // the sender reads it complete.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    QTemporaryDir m_pasta;

private:
    static Certificados* s_certificados;
};

Certificados* EmailSMTP::s_certificados = nullptr;

TEST(ModoTLSDaPorta, SomenteA587ComecaEmTextoEPassaPorSTARTTLS)
{
    // The match on 587 is exact: its neighbour 588, the unset value 0 and the other mail ports 25,
    // 465 and 2525 all give Implicito.
    const struct {
        int porta;
        ModoTLS modo;
    } casos[] = {{587, ModoTLS::STARTTLS}, {465, ModoTLS::Implicito}, {25, ModoTLS::Implicito},
                 {2525, ModoTLS::Implicito}, {588, ModoTLS::Implicito}, {0, ModoTLS::Implicito}};
    for (const auto& c : casos)
        EXPECT_EQ(ModoTLSDaPorta(c.porta), c.modo) << c.porta;
}

TEST_F(EmailSMTP, TLSImplicitoEntregaDestinatariosCorpoEmLatin1EAnexosExistentes)
{
    ServidorSMTP servidor(certificados(), ServidorSMTP::Opcoes());
    ASSERT_GT(servidor.porta(), 0);
    Projeto.MailPort = servidor.porta();
    // EnviarEmailSMTP receives no TLS mode, so this confirms that the port in use maps to the mode
    // this test is about.
    ASSERT_EQ(ModoTLSDaPorta(Projeto.MailPort), ModoTLS::Implicito);
    confiarNaCA();

    // Holds every byte value, including NUL, CR and LF, so a text conversion or a cut at the first
    // zero would show up in the comparison.
    QByteArray binario;
    for (int i = 0; i < 256; ++i)
        binario += char(i);
    // Doubled to 512 bytes. In base64 that is 684 characters, so the attachment cannot fit on one
    // line and its wrapping is tested too.
    binario += binario;
    const QString pdf = arquivo(QStringLiteral("relatorio.pdf"), binario);
    const QString acentuado = arquivo(QStringLiteral("notas de emissão.txt"), "linha 1\r\nlinha 2\r\n");
    // The missing file and the folder both go into the attachment list and must be skipped without
    // failing the send. The folder does exist by now, as confiarNaCA created it.
    const QString ausente = m_pasta.filePath(QStringLiteral("nao-existe.xml"));
    const QString pasta = m_pasta.filePath(QStringLiteral("CONF"));  // a folder is no file to attach

    // Lines the encoding must carry unchanged: long, with trailing blanks, "=", a leading dot, and
    // characters outside ISO-8859-1 (the dash, the check mark and the emoji become "?").
    const QString longa = QString(90, QLatin1Char('x')) + QStringLiteral("é") + QString(80, QLatin1Char('y'));
    const QString corpo = QStringLiteral("Fechamento do caixa – conferido ✓ 😀\nCafé, pão e maçã: R$ 12,50 = total\n")
                          + longa + QStringLiteral("\n.\n.linha com ponto\nfim com brancos   \n\tTab");
    // Each unsupported character becomes a single "?", even the emoji, which takes two UTF-16
    // units in a QString. Line feeds are expected as CRLF, and "é" as one byte.
    const QByteArray esperado = QByteArray("Fechamento do caixa ? conferido ? ?\r\n")
                                + QStringLiteral("Café, pão e maçã: R$ 12,50 = total\r\n").toLatin1() + longa.toLatin1()
                                + "\r\n.\r\n.linha com ponto\r\nfim com brancos   \r\n\tTab";

    testsupport::RespondedorTeste respondedor;
    // Must come before the send, because the box appears during the call.
    respondedor.esperar();
    // The recipient list has stray blanks and an empty item between the commas; trimming and
    // dropping them must leave exactly two addresses. The final true asks for the result to be
    // shown in a box.
    EXPECT_TRUE(EnviarEmailSMTP(QStringLiteral("Loja São João"), QStringLiteral(" ana@exemplo.com.br , ,bruno@exemplo.com.br"),
                                QStringLiteral("Relatório nº 5 do caixa"), corpo, {pdf, ausente, acentuado, pasta}, true));
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens().at(0).texto, QStringLiteral("Mensagem enviada com sucesso!"));
    EXPECT_EQ(respondedor.mensagens().at(0).icone, plat::Icone::Informacao);

    const auto autenticacoes = servidor.eventos(QStringLiteral("auth"));
    ASSERT_EQ(autenticacoes.size(), 1);
    EXPECT_TRUE(autenticacoes.at(0).value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(autenticacoes.at(0).value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(autenticacoes.at(0).value(QStringLiteral("usuario")).toString(), kUsuario);

    const auto mensagens = servidor.eventos(QStringLiteral("mensagem"));
    ASSERT_EQ(mensagens.size(), 1);
    const QJsonObject m = mensagens.at(0);
    // The account's user is the sender and the reply address; the first argument of the call only
    // supplies the display name.
    EXPECT_EQ(m.value(QStringLiteral("de")).toString(), kUsuario);
    EXPECT_EQ(textos(m.value(QStringLiteral("para"))),
              (QStringList{QStringLiteral("ana@exemplo.com.br"), QStringLiteral("bruno@exemplo.com.br")}));
    EXPECT_EQ(m.value(QStringLiteral("de_nome")).toString(), QStringLiteral("Loja São João"));
    EXPECT_EQ(m.value(QStringLiteral("de_endereco")).toString(), kUsuario);
    EXPECT_EQ(m.value(QStringLiteral("responder_para")).toString(), kUsuario);
    EXPECT_EQ(m.value(QStringLiteral("assunto")).toString(), QStringLiteral("Relatório nº 5 do caixa"));
    EXPECT_EQ(m.value(QStringLiteral("tipo")).toString(), QStringLiteral("multipart/mixed"));

    const QByteArray bruto = QByteArray::fromBase64(m.value(QStringLiteral("bruto")).toString().toLatin1());
    EXPECT_TRUE(bruto.contains("\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"));
    // Splitting at LF leaves the CR on each line, so the limit allows 77 characters plus the CR.
    // The body line of 171 characters passes only if the encoding wraps it.
    for (const QByteArray& linha : bruto.split('\n'))
        EXPECT_LE(linha.size(), 78) << linha.toStdString();

    const QJsonArray partes = m.value(QStringLiteral("partes")).toArray();
    // The body plus the two files that exist; the missing file and the folder add no part.
    ASSERT_EQ(partes.size(), 3);
    const QJsonObject texto = partes.at(0).toObject();
    EXPECT_EQ(texto.value(QStringLiteral("tipo")).toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(texto.value(QStringLiteral("charset")).toString(), QStringLiteral("iso-8859-1"));
    QByteArray recebido = QByteArray::fromBase64(texto.value(QStringLiteral("conteudo")).toString().toLatin1());
    // Both sides are reduced to LF, so this compares the text and its blanks, whatever line ending
    // the parsed part came back with.
    EXPECT_EQ(recebido.replace("\r\n", "\n"), QByteArray(esperado).replace("\r\n", "\n"));

    const struct {
        QString nome;
        QByteArray conteudo;
    } anexos[] = {{QStringLiteral("relatorio.pdf"), binario},
                  {QStringLiteral("notas de emissão.txt"), QByteArray("linha 1\r\nlinha 2\r\n")}};
    // Attachments keep the order of the list passed in, with the skipped entries closed up. Part 0
    // is the body, hence i + 1.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject a = partes.at(i + 1).toObject();
        EXPECT_EQ(a.value(QStringLiteral("disposicao")).toString(), QStringLiteral("attachment"));
        EXPECT_EQ(a.value(QStringLiteral("arquivo")).toString(), anexos[i].nome);
        EXPECT_EQ(QByteArray::fromBase64(a.value(QStringLiteral("conteudo")).toString().toLatin1()), anexos[i].conteudo)
            << anexos[i].nome.toStdString();
    }
}

TEST_F(EmailSMTP, STARTTLSSobeOTLSAntesDoLogin)
{
    ServidorSMTP servidor(certificados(), ServidorSMTP::Opcoes(QStringLiteral("starttls")));
    ASSERT_GT(servidor.porta(), 0);
    TContaEmail conta;
    conta.host = QStringLiteral("127.0.0.1");
    conta.porta = servidor.porta();
    conta.usuario = kUsuario;
    conta.senha = kSenha;
    // The mode is set by hand because ModoTLSDaPorta gives STARTTLS only for 587, which is not the
    // port the test server is asked for. The CA file is also passed directly, so no configuration
    // file is needed.
    conta.modo = ModoTLS::STARTTLS;
    conta.arquivoCA = certificados().ca();
    TMensagemEmail m;
    m.remetente = QStringLiteral("Kestrunova");
    m.destinatarios = {QStringLiteral("contador@exemplo.com.br")};
    m.assunto = QStringLiteral("Arquivos fiscais");
    m.corpo = QStringLiteral("Segue.");
    const TResultadoEmail r = EnviarMensagemEmail(conta, m);
    EXPECT_TRUE(r.enviado()) << r.erro.toStdString();

    const auto autenticacoes = servidor.eventos(QStringLiteral("auth"));
    ASSERT_EQ(autenticacoes.size(), 1);
    // Checked for the login and again for the message, since both must travel after the upgrade to
    // TLS.
    EXPECT_TRUE(autenticacoes.at(0).value(QStringLiteral("tls")).toBool());
    const auto mensagens = servidor.eventos(QStringLiteral("mensagem"));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.at(0).value(QStringLiteral("tls")).toBool());
    EXPECT_EQ(textos(mensagens.at(0).value(QStringLiteral("para"))), QStringList{QStringLiteral("contador@exemplo.com.br")});
}

TEST_F(EmailSMTP, SemTLSASenhaNuncaVaiAoServidor)
{
    // The server talks plain text and offers AUTH without STARTTLS.
    ServidorSMTP servidor(certificados(), ServidorSMTP::Opcoes(QStringLiteral("simples")));
    ASSERT_GT(servidor.porta(), 0);
    // Neither mode may fall back to plain text: STARTTLS finds no upgrade on offer, and Implicito
    // gets no TLS answer to its handshake. Both must end as a connection or authentication
    // failure.
    for (const ModoTLS modo : {ModoTLS::STARTTLS, ModoTLS::Implicito}) {
        TContaEmail conta;
        conta.host = QStringLiteral("127.0.0.1");
        conta.porta = servidor.porta();
        conta.usuario = kUsuario;
        conta.senha = kSenha;
        conta.modo = modo;
        conta.arquivoCA = certificados().ca();
        TMensagemEmail m;
        m.destinatarios = {QStringLiteral("a@exemplo.com.br")};
        const TResultadoEmail r = EnviarMensagemEmail(conta, m);
        EXPECT_EQ(r.falha, TResultadoEmail::Falha::ConexaoAutenticacao) << int(modo);
        EXPECT_FALSE(r.erro.isEmpty());
        EXPECT_FALSE(r.erro.contains(kSenha));
    }
    // Read after the loop, so it covers both attempts.
    EXPECT_TRUE(servidor.eventos(QStringLiteral("auth")).isEmpty());
    EXPECT_TRUE(servidor.eventos(QStringLiteral("mensagem")).isEmpty());
}

TEST_F(EmailSMTP, FalhasDeConexaoEAutenticacaoAvisamENaoEntregam)
{
    // Each row changes one thing from a working setup: the password, the port, the trust in the
    // CA, or the certificate the server presents.
    const struct {
        const char* caso;
        const char* certificado;
        bool confiarNaCA;
        bool senhaErrada;
        bool portaFechada;
    } casos[] = {
        {"senha errada", "srv", true, true, false},
        {"conexao recusada", "srv", true, false, true},
        {"certificado de CA desconhecida (sem o ajuste da CA)", "srv", false, false, false},
        {"certificado de outro nome", "outro", true, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // All rows share one fixture and so one folder. Without this cleanup the third row would
        // still trust the CA from the row before, and confiarNaCA would fail to copy over the
        // existing file.
        QFile::remove(plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
        QFile::remove(plat::CaminhoPrograma(QStringLiteral("CONF/ca-email.pem")));
        if (c.confiarNaCA)
            confiarNaCA();
        ServidorSMTP::Opcoes o;
        o.certificado = QString::fromLatin1(c.certificado);
        ServidorSMTP servidor(certificados(), o);
        ASSERT_GT(servidor.porta(), 0);
        // Both values are assigned on every pass, so the wrong password or closed port of one row
        // does not carry into the next.
        Projeto.MailPort = c.portaFechada ? portaLivre() : servidor.porta();
        Projeto.MailPassword = c.senhaErrada ? QStringLiteral("outra") : kSenha;

        testsupport::RespondedorTeste respondedor;
        respondedor.esperar();
        EXPECT_FALSE(EnviarEmailSMTP(QStringLiteral("Kestrunova"), QStringLiteral("a@exemplo.com.br"),
                                     QStringLiteral("Assunto"), QStringLiteral("Corpo"), {}, true));
        ASSERT_EQ(respondedor.mensagens().size(), 1);
        const plat::Mensagem& caixa = respondedor.mensagens().at(0);
        const QString prefixo = QStringLiteral("Erro na conexão ou autenticação: ");
        EXPECT_TRUE(caixa.texto.startsWith(prefixo)) << caixa.texto.toStdString();
        // The prefix alone is not enough; some detail of the cause must follow it.
        EXPECT_GT(caixa.texto.size(), prefixo.size());
        EXPECT_FALSE(caixa.texto.contains(kSenha));
        EXPECT_EQ(caixa.icone, plat::Icone::Aviso);
        EXPECT_EQ(caixa.legenda, QStringLiteral("Atenção"));
        EXPECT_TRUE(servidor.eventos(QStringLiteral("mensagem")).isEmpty());
        // Only the wrong password reached the login: a refused certificate stops before it.
        EXPECT_EQ(servidor.eventos(QStringLiteral("auth")).size(), c.senhaErrada ? 1 : 0);
    }
}

TEST_F(EmailSMTP, DestinatarioRecusadoEhErroDeEnvio)
{
    ServidorSMTP::Opcoes o;
    // The server refuses just this recipient. Connection and login succeed, so the failure must
    // carry the sending prefix and not the connection one.
    o.recusar = QStringLiteral("recusado@exemplo.com.br");
    ServidorSMTP servidor(certificados(), o);
    ASSERT_GT(servidor.porta(), 0);
    Projeto.MailPort = servidor.porta();
    confiarNaCA();
    testsupport::RespondedorTeste respondedor;
    respondedor.esperar();
    EXPECT_FALSE(EnviarEmailSMTP(QStringLiteral("Kestrunova"), QStringLiteral("recusado@exemplo.com.br"),
                                 QStringLiteral("Assunto"), QStringLiteral("Corpo"), {}, true));
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_TRUE(respondedor.mensagens().at(0).texto.startsWith(QStringLiteral("Erro ao enviar a mensagem: ")))
        << respondedor.mensagens().at(0).texto.toStdString();
    EXPECT_EQ(respondedor.mensagens().at(0).icone, plat::Icone::Aviso);
    EXPECT_TRUE(servidor.eventos(QStringLiteral("mensagem")).isEmpty());
}

TEST_F(EmailSMTP, DestinatariosInvalidosSaoRecusadosAntesDeConectar)
{
    // Nothing listens on the port: these must fail without trying to connect.
    Projeto.MailPort = portaLivre();
    // A list with only blanks and commas counts as no recipient. In the second row CR and LF each
    // appear as a space in the message, hence the two spaces before RCPT. In the third, one valid
    // address does not rescue the list: the whole send is refused.
    const struct {
        QString destinatarios;
        QString erro;
    } casos[] = {
        {QStringLiteral(" , ,"), QStringLiteral("Erro ao enviar a mensagem: Nenhum destinatário informado.")},
        {QStringLiteral("a@exemplo.com.br\r\nRCPT TO:<b@exemplo.com.br>"),
         QStringLiteral("Erro ao enviar a mensagem: Endereço de destinatário inválido: \"a@exemplo.com.br  RCPT TO:<b@exemplo.com.br>\".")},
        {QStringLiteral("a@exemplo.com.br, <b@exemplo.com.br>"),
         QStringLiteral("Erro ao enviar a mensagem: Endereço de destinatário inválido: \"<b@exemplo.com.br>\".")},
    };
    for (const auto& c : casos) {
        testsupport::RespondedorTeste respondedor;
        respondedor.esperar();
        EXPECT_FALSE(EnviarEmailSMTP(QStringLiteral("Kestrunova"), c.destinatarios, QStringLiteral("A"), QStringLiteral("B"),
                                     {}, true));
        // Comparing the whole list checks both the exact text and that there is a single box. An
        // attempt to connect would have produced the connection prefix instead.
        EXPECT_EQ(respondedor.textos(), QStringList{c.erro});
    }
}

TEST_F(EmailSMTP, SemMensagensRodaEmThreadPropriaSemCaixas)
{
    ServidorSMTP servidor(certificados(), ServidorSMTP::Opcoes());
    ASSERT_GT(servidor.porta(), 0);
    confiarNaCA();
    const int portaFechada = portaLivre();
    // The default responder fails the test on any box, from whatever thread it comes.
    bool enviado = false;
    bool falhou = true;
    Projeto.MailPort = servidor.porta();
    // Joined at once, so the captured locals outlive the thread and Projeto changes only while no
    // sender is running.
    std::thread([&] {
        enviado = EnviarEmailSMTP(QStringLiteral("Caixa"), QStringLiteral("a@exemplo.com.br"), QStringLiteral("Fechamento"),
                                  QStringLiteral("Resumo"), {}, false);
    }).join();
    Projeto.MailPort = portaFechada;
    std::thread([&] {
        falhou = !EnviarEmailSMTP(QStringLiteral("Caixa"), QStringLiteral("a@exemplo.com.br"), QStringLiteral("Fechamento"),
                                  QStringLiteral("Resumo"), {}, false);
    }).join();
    EXPECT_TRUE(enviado);
    EXPECT_TRUE(falhou);
    // One message from two sends: the first was delivered, and the second went to the closed port.
    EXPECT_EQ(servidor.eventos(QStringLiteral("mensagem")).size(), 1);
}

TEST(MontarMensagemEmail, QuebrasDeLinhaNoAssuntoENoNomeNaoCriamCabecalhos)
{
    TMensagemEmail m;
    m.remetente = QStringLiteral("Loja\r\nBcc: espiao@exemplo.com");
    m.destinatarios = {QStringLiteral("a@exemplo.com.br")};
    // The blank line inside the subject would end the headers early if it were written as is,
    // turning the rest into body text.
    m.assunto = QStringLiteral("Oi\r\nBcc: espiao@exemplo.com\r\n\r\ncorpo falso");
    m.corpo = QStringLiteral("ok");
    const QByteArray msg = MontarMensagemEmail(m, kUsuario);
    // The headers end at the first empty line, so only that block is examined.
    const QByteArray cabecalhos = msg.left(msg.indexOf("\r\n\r\n"));
    // Trimming drops the CR and also any leading blanks, so a folded line that begins with Bcc is
    // caught as well.
    for (const QByteArray& linha : cabecalhos.split('\n'))
        EXPECT_FALSE(linha.trimmed().startsWith("Bcc:")) << linha.toStdString();
    // Every CR and LF is replaced by its own space: one line break gives two spaces, and the blank
    // line gives four.
    EXPECT_TRUE(cabecalhos.contains("Subject: Oi  Bcc: espiao@exemplo.com    corpo falso\r\n"));
}

}  // namespace
