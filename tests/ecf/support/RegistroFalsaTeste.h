#pragma once
// A fake maker's library (tests/ecf/biblioteca_falsa) put where a driver loads it, and the calls it
// recorded (RegistroFalsa.h), one a line with its fields split by tabs. The record is removed once
// read, so each reading holds what came since the last one.
#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <sys/stat.h>

namespace ecfteste {

// The fake the build names in `variavel`, copied to `destino` in place of what is there and made
// executable; false when it could not be copied.
inline bool InstalarFalsa(const char* variavel, const QString& destino)
{
    QFile::remove(destino);
    if (!QFile::copy(CaminhoDefinido(variavel), destino))
        return false;
    ::chmod(QFile::encodeName(destino).constData(), 0755);
    return true;
}

// The fake Bematech library in `pasta`/bema, its BemaFi32.ini beside it and its record in
// `pasta`/registro.txt (the environment tells the fake both). The library's folder; empty when the
// fake could not be copied.
inline QString InstalarBematechFalsa(const QString& pasta)
{
    const QString bema = pasta + QStringLiteral("/bema");
    QDir().mkpath(bema);
    if (!InstalarFalsa("KESTRUNOVA_BEMATECH_FALSA", bema + QStringLiteral("/Bemafi32.so")))
        return QString();
    qputenv("KESTRUNOVA_BEMATECH_REGISTRO", QFile::encodeName(pasta + QStringLiteral("/registro.txt")));
    qputenv("KESTRUNOVA_BEMATECH_INI", QFile::encodeName(bema + QStringLiteral("/BemaFi32.ini")));
    return bema;
}

inline QList<QStringList> LerRegistroFalsa(const QString& arquivo)
{
    QList<QStringList> r;
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty())
                r << QString::fromUtf8(l).split(QLatin1Char('\t'));
    f.remove();
    return r;
}

}  // namespace ecfteste
