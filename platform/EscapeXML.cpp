/*
 * Replaces the characters that have an entity in two passes: a scan to the first one, then a copy
 * that starts from there.
 */
#include "EscapeXML.h"

namespace plat {

QString EscaparXML(const QString& texto, EscapeXML modo)
{
    const char16_t* const p = reinterpret_cast<const char16_t*>(texto.constData());
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && !EntidadeXML(p[i], modo))
        ++i;
    if (i == n)
        return texto;
    QString r;
    // The 16 is only headroom for a few entities; the string grows past it when needed.
    r.reserve(n + 16);
    r.append(QStringView(p, i));
    for (; i < n; ++i) {
        if (const char16_t* e = EntidadeXML(p[i], modo))
            r.append(QStringView(e));
        else
            r.append(QChar(p[i]));
    }
    return r;
}

}  // namespace plat
