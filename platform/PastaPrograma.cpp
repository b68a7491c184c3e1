/*
 * Works out the program folder anew on each call, from the override, the environment variable, the
 * executable's folder or the current folder, in that order, and builds paths under it. It also
 * composes the version text from build macros.
 */
#include "PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>

namespace plat {

namespace {
QString g_pasta;

QString comBarra(QString p)
{
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
}  // namespace

QString PastaPrograma()
{
    if (!g_pasta.isEmpty())
        return g_pasta;
    const QString env = qEnvironmentVariable("KESTRUNOVA_HOME");
    if (!env.isEmpty())
        return comBarra(QDir(env).absolutePath());
    // applicationDirPath() needs the application object, so calls made before it exists use the
    // current folder and may differ from later ones.
    if (QCoreApplication::instance())
        return comBarra(QCoreApplication::applicationDirPath());
    return comBarra(QDir::currentPath());
}

QString CaminhoPrograma(const QString& relativo)
{
    QString r = relativo;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder already ends in "/", so "\CONF\A.XML" is reduced to "CONF/A.XML" before joining.
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    return PastaPrograma() + r;
}

void DefinirPastaPrograma(const QString& pasta)
{
    g_pasta = pasta.isEmpty() ? QString() : comBarra(QDir(pasta).absolutePath());
}

QString VersaoExecutavel()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(KESTRUNOVA_VERSION_MAJOR)
        .arg(KESTRUNOVA_VERSION_MINOR)
        .arg(KESTRUNOVA_VERSION_PATCH)
        .arg(KESTRUNOVA_VERSION_TWEAK);
}

}  // namespace plat
