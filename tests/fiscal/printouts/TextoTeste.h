#pragma once
// Texts in failure messages as text, not as lists of code units.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}
