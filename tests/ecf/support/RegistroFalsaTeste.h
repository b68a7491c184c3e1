#pragma once
// The calls a fake maker's library recorded (tests/ecf/biblioteca_falsa/RegistroFalsa.h), one a
// line with its fields split by tabs. The record is removed once read, so each reading holds what
// came since the last one.
#include <QFile>
#include <QList>
#include <QStringList>

namespace ecfteste {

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
