/*
 * Prepares what a mail test needs around the server script. Certificados makes its files with the
 * openssl command, ServidorSMTP starts the script with one of the certificates and takes the port
 * from its first output line, and eventos reads back what the script wrote to its event file. The
 * certificates and keys are passed by path, so the Certificados object must be built first and
 * checked with ok(), and its temporary folder must still exist when the server starts.
 */
#pragma once
// A real SMTP server on the loopback (aiosmtpd, tests/app/dados/servidor_smtp.py) with certificates
// made for the test: the mail sender's tests and the cash closing's mail thread share it.
#include <CaminhosTeste.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

inline const QString kUsuario = QStringLiteral("caixa@loja.com.br");
// The space and the non-ASCII letter let a login succeed only when both sides encode the password
// the same way.
inline const QString kSenha = QStringLiteral("s3nh@ Çerta");

inline QString pastaDadosSMTP()
{
    return CaminhoRaizTestes("/app/dados");
}

// Waits up to 60 seconds for the program to end. A time-out, a crash or an exit code other than 0
// returns false and adds a failure with the command line and its output to the running test.
inline bool rodar(const QString& programa, const QStringList& argumentos, const QString& pasta)
{
    QProcess p;
    p.setWorkingDirectory(pasta);
    // Merged so that readAll also brings what the program wrote to standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " " << argumentos.join(u' ').toStdString() << ": "
                      << p.readAll().toStdString();
        return false;
    }
    return true;
}

// A private CA and two server certificates it signed: one for 127.0.0.1, one for another name.
class Certificados {
public:
    // The CA is made first because servidor signs with its ca.pem and ca.key. Once one step fails
    // the later ones are skipped and ok() stays false.
    Certificados()
    {
        const QString d = m_pasta.path();
        const QString openssl = QStringLiteral("openssl");
        // Without -nodes openssl would ask for a passphrase for the new key.
        const QStringList curva{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        m_ok = rodar(openssl,
                     QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + curva
                         + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                       QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("3"),
                                       QStringLiteral("-subj"), QStringLiteral("/CN=Kestrunova Teste CA"),
                                       QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                       QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                     d);
        // srv is valid for the loopback address and localhost. outro names another host, so a
        // client that checks the host name refuses it there. The serials differ because a CA must
        // not give the same one twice.
        m_ok = m_ok && servidor(QStringLiteral("srv"), QStringLiteral("IP:127.0.0.1,DNS:localhost"), 2);
        m_ok = m_ok && servidor(QStringLiteral("outro"), QStringLiteral("DNS:outro.exemplo"), 3);
    }
    bool ok() const { return m_ok; }
    QString ca() const { return m_pasta.filePath(QStringLiteral("ca.pem")); }
    QString cert(const QString& n) const { return m_pasta.filePath(n + QStringLiteral(".pem")); }
    QString chave(const QString& n) const { return m_pasta.filePath(n + QStringLiteral(".key")); }

private:
    // Makes a key and a signing request, then signs the request with the CA. The extensions come
    // from the .cnf file at the signing step, since the request carries just the CN. For "srv" the
    // folder gains srv.cnf, srv.key, srv.csr and srv.pem.
    bool servidor(const QString& nome, const QString& san, int serie)
    {
        const QString d = m_pasta.path();
        QFile ext(m_pasta.filePath(nome + QStringLiteral(".cnf")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write(("subjectAltName=" + san.toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"));
        // Closed so that the text is on disk before openssl reads it.
        ext.close();
        return rodar(QStringLiteral("openssl"),
                     {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                      QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                      nome + QStringLiteral(".key"), QStringLiteral("-out"), nome + QStringLiteral(".csr"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=") + nome},
                     d)
               && rodar(QStringLiteral("openssl"),
                        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), nome + QStringLiteral(".csr"),
                         QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                         QStringLiteral("-set_serial"), QString::number(serie), QStringLiteral("-days"), QStringLiteral("3"),
                         QStringLiteral("-out"), nome + QStringLiteral(".pem"), QStringLiteral("-extfile"),
                         nome + QStringLiteral(".cnf")},
                        d);
    }

    QTemporaryDir m_pasta;
    bool m_ok = false;
};

// The loopback server process; it ends when its input closes.
class ServidorSMTP {
public:
    struct Opcoes {
        Opcoes() = default;
        explicit Opcoes(const QString& m) : modo(m) {}
        QString modo = QStringLiteral("implicito");  // implicito, starttls, simples
        // The base name handed to Certificados::cert and chave: "srv" or "outro".
        QString certificado = QStringLiteral("srv");
        QString recusar;                            // a recipient answered with 550
    };

    // Blocks until the script prints its first line. "PORTA 2525" gives port 2525; another line,
    // or an exit without one, adds a test failure and leaves porta() at 0, as does a Python that
    // cannot be started.
    ServidorSMTP(const Certificados& c, const Opcoes& o)
    {
        m_saida = m_pasta.filePath(QStringLiteral("eventos.jsonl"));
        QStringList args{pastaDadosSMTP() + QStringLiteral("/servidor_smtp.py"),
                         QStringLiteral("--modo"), o.modo,
                         QStringLiteral("--cert"), c.cert(o.certificado),
                         QStringLiteral("--chave"), c.chave(o.certificado),
                         QStringLiteral("--usuario"), kUsuario,
                         QStringLiteral("--senha"), kSenha,
                         QStringLiteral("--saida"), m_saida};
        if (!o.recusar.isEmpty())
            args << QStringLiteral("--recusar") << o.recusar;
        m_processo.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_processo.waitForStarted(30000))
            return;
        // A read may bring part of a line, hence the loop; the state test ends it when the process
        // dies without printing one.
        while (!m_processo.canReadLine() && m_processo.state() == QProcess::Running)
            m_processo.waitForReadyRead(30000);
        const QByteArray linha = m_processo.readLine().trimmed();
        if (linha.startsWith("PORTA "))
            m_porta = linha.mid(6).toInt();
        else
            ADD_FAILURE() << "SMTP server did not start: " << linha.toStdString() << " "
                          << m_processo.readAllStandardError().toStdString();
    }

    // Gives the script ten seconds to end by itself after its input closes, then kills it and
    // waits again, so that the process is not left running behind the test.
    ~ServidorSMTP()
    {
        m_processo.closeWriteChannel();
        if (!m_processo.waitForFinished(10000)) {
            m_processo.kill();
            m_processo.waitForFinished(10000);
        }
    }

    int porta() const { return m_porta; }

    // Reads the file anew on each call and keeps the file's order. A file that cannot be opened
    // gives an empty list, and a line that does not parse has no "evento" to match.
    QList<QJsonObject> eventos(const QString& tipo) const
    {
        QList<QJsonObject> r;
        QFile f(m_saida);
        if (!f.open(QIODevice::ReadOnly))
            return r;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.trimmed().isEmpty()) {
                const QJsonObject o = QJsonDocument::fromJson(l).object();
                if (o.value(QStringLiteral("evento")).toString() == tipo)
                    r << o;
            }
        return r;
    }

private:
    // Declared before m_processo, so the folder is removed after the process object is gone.
    QTemporaryDir m_pasta;
    QString m_saida;
    QProcess m_processo;
    int m_porta = 0;
};

// A port nobody listens on.
inline int portaLivre()
{
    // Port 0 lets the system choose a free port. The listener closes when s goes out of scope,
    // which leaves the number without a listener.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty text.
inline QStringList textos(const QJsonValue& v)
{
    QStringList r;
    for (const QJsonValue& x : v.toArray())
        r << x.toString();
    return r;
}

}  // namespace testsupport
