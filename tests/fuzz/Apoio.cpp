#include "Apoio.h"

#include <PastaPrograma.h>

#include <QCoreApplication>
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

void Iniciar(bool interface)
{
    static int argc = 1;
    static char nome[] = "kestrunova-fuzz";
    static char* argv[] = {nome, nullptr};
    // Never deleted: Qt's own statics go before it at exit.
    static QCoreApplication* app = nullptr;
    if (app)
        return;
    QStandardPaths::setTestModeEnabled(true);
    if (interface) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    } else {
        app = new QCoreApplication(argc, argv);
    }
    plat::DefinirPastaPrograma(Pasta().path() + QLatin1Char('/'));
}

QString GravarArquivo(const QByteArray& dados, const QString& nome)
{
    const QString caminho = Pasta().filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        std::abort();
    return caminho;
}

}  // namespace fuzz
