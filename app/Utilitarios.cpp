#include "Utilitarios.h"

#include <PastaPrograma.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QSysInfo>

namespace {

// The version record of the program's files: a marker, the key "FileVersion" and the version text.
// It is kept in the binary so the version can be read from the file itself, without running it.
#define KS_TEXTO(x) #x
#define KS_VERSAO(a, b, c, d) KS_TEXTO(a) "." KS_TEXTO(b) "." KS_TEXTO(c) "." KS_TEXTO(d)
__attribute__((used)) const char kRegistroVersao[] =
    "KSVERINFO\0FileVersion\0" KS_VERSAO(KESTRUNOVA_VERSION_MAJOR, KESTRUNOVA_VERSION_MINOR,
                                         KESTRUNOVA_VERSION_PATCH, KESTRUNOVA_VERSION_TWEAK);

QByteArray marcaVersao()
{
    // Built at run time so the search text itself is not a second record in the binary.
    QByteArray m("KSVER");
    m += "INFO";
    m += '\0';
    m += "FileVersion";
    m += '\0';
    return m;
}

}  // namespace

void NomeComputador(QString& nome)
{
    nome = QSysInfo::machineHostName().left(256);
}

QString NomeComputador()
{
    QString n;
    NomeComputador(n);
    return n;
}

void ResolverEnderecoIP(const QString& host, QString& endereco)
{
    endereco.clear();
    const QString nome = host == QLatin1String("localhost") ? QHostInfo::localHostName() : host;
    QHostAddress literal;
    if (literal.setAddress(nome) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        endereco = literal.toString();
        return;
    }
    const QHostInfo info = QHostInfo::fromName(nome);
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            const quint32 ip = a.toIPv4Address();
            endereco = QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xff).arg((ip >> 8) & 0xff).arg(ip & 0xff);
            return;
        }
}

void VersaoArquivo(const QString& caminho, QString& versao)
{
    versao.clear();
    Q_UNUSED(kRegistroVersao);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray dados = f.readAll();
    const QByteArray marca = marcaVersao();
    for (qsizetype i = dados.indexOf(marca); i >= 0; i = dados.indexOf(marca, i + 1)) {
        const qsizetype inicio = i + marca.size();
        const qsizetype fim = dados.indexOf('\0', inicio);
        if (fim > inicio && fim - inicio <= 64) {
            versao = QString::fromLatin1(dados.mid(inicio, fim - inicio)).trimmed();
            if (!versao.isEmpty())
                return;
        }
    }
}

QString VersaoArquivo(const QString& caminho)
{
    QString v;
    VersaoArquivo(caminho, v);
    return v;
}

QString VersaoArquivoPrograma()
{
    return VersaoArquivo(QCoreApplication::applicationFilePath());
}
