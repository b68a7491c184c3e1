#pragma once
// The certificates of these tests, made with the openssl command into a temporary folder the first
// time a test asks (see dados/certificados.sh), and the outside commands the tests compare with.
#include <CaminhosTeste.h>
#include <VOZaDFeException.h>
#include <VOZaDFeOpenSSL.h>
#include <VOZaDFeSSL.h>
#include <VOZaDFeXsLibXml2.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace certteste {

inline const QByteArray SENHA = QByteArrayLiteral("Senha-Teste-1");

struct Saida {
    int rc = -1;
    QByteArray out;
    QByteArray err;
};

inline Saida Executar(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = QByteArray(),
                      const QString& pasta = QString())
{
    QProcess p;
    if (!pasta.isEmpty())
        p.setWorkingDirectory(pasta);
    p.start(programa, argumentos);
    Saida s;
    if (!p.waitForStarted(30000))
        return s;
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    s.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = p.readAllStandardOutput();
    s.err = p.readAllStandardError();
    return s;
}

// The folder with ca.pem, empresa.pfx, empresa-legacy.pfx, icp-empresa.pfx, icp-pessoa.pfx,
// vencido.pfx, danificado.pfx, outra-ca.pem and the keys and certificates in PEM.
inline QString Pasta()
{
    static QTemporaryDir dir;
    static bool feito = false;
    if (!feito) {
        const Saida s = Executar(QStringLiteral("bash"), {CaminhoTeste("/dados/certificados.sh"), dir.path()});
        EXPECT_EQ(s.rc, 0) << s.err.toStdString();
        feito = true;
    }
    return dir.path();
}

// The message of the fiscal exception the call raises, "(nada)" when it raises none.
inline QString MensagemErro(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaDFeException& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

inline QString Arquivo(const QString& nome) { return QDir(Pasta()).filePath(nome); }

inline QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

inline QString Fixture(const char* nome)
{
    return QString::fromUtf8(Ler(CaminhoTeste("/dados/") + QString::fromLatin1(nome)));
}

// A facade on OpenSSL and libxml2 with the company's certificate.
inline void Configurar(TDFeSSL& ssl, const QString& pfx = QStringLiteral("empresa.pfx"), TSSLDgst digest = dgstSHA1)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetSSLDgst(digest);
    ssl.SetArquivoPFX(Arquivo(pfx));
    ssl.SetSenha(SENHA);
}

inline QString Schemas() { return CaminhoTeste("/../../../../../shared/testdata/nfe/schemas/PL_009_V4"); }

}  // namespace certteste
