#include "Apoio.h"

#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {

namespace {

// Kept for the whole process: the fuzzer ends it with exit(), which removes the folder.
QTemporaryDir& Pasta()
{
    static QTemporaryDir pasta;
    if (!pasta.isValid())
        std::abort();
    return pasta;
}

}  // namespace

QString GravarArquivo(const QByteArray& dados, const QString& nome)
{
    const QString caminho = Pasta().filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        std::abort();
    return caminho;
}

QString PastaVazia(const QString& nome)
{
    const QString caminho = Pasta().filePath(nome);
    QDir pasta(caminho);
    if (!pasta.mkpath(QStringLiteral(".")))
        std::abort();
    for (const QString& f : pasta.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(pasta.filePath(f));
    return caminho;
}

}  // namespace fuzz

// A GUI application on the offscreen platform (the printers' pictures and the labels' fonts need
// one), never deleted: Qt's own statics go before it at exit. A temporary program folder, so that
// nothing the readers write reaches a real one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char nome[] = "kestrunova-fuzz";
    static char* argv[] = {nome, nullptr};
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    plat::DefinirPastaPrograma(fuzz::Pasta().path() + QLatin1Char('/'));
    return 0;
}
