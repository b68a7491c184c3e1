#pragma once
// The Mecaf driver's own small pieces: the control bytes of the link, the fields of a result and
// the numbers and texts that go into a command.
#include <Decimal.h>

#include <QByteArray>
#include <QString>

namespace mecaf {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ESC = 0x1B;

inline bool SoDigitos(const QByteArray& t)
{
    if (t.isEmpty())
        return false;
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits read as a number, 0 when they are none.
inline qint64 Numero(const QByteArray& t)
{
    const QByteArray s = t.trimmed();
    return SoDigitos(s) ? s.toLongLong() : 0;
}

// The field at 1-based position Inicio of a result.
inline QByteArray Campo(const QByteArray& r, int Inicio, int Largura)
{
    return r.mid(Inicio - 1, Largura);
}

// A value scaled to an integer (× 10^Casas, halves to even), zero-filled to Largura (a longer value
// goes whole).
inline QByteArray Escalado(const plat::Decimal& v, int Casas, int Largura)
{
    qint64 fator = 1;
    for (int i = 0; i < Casas; ++i)
        fator *= 10;
    return QByteArray::number((v * plat::Decimal(fator)).arredondado(0).parteInteira()).rightJustified(Largura, '0');
}

inline QByteArray ZeroEsquerda(qint64 n, int Largura)
{
    return QByteArray::number(n).rightJustified(Largura, '0');
}

// A text left-aligned and blank-filled or cut to its width.
inline QByteArray Ajusta(const QByteArray& t, int Largura)
{
    return t.left(Largura).leftJustified(Largura, ' ');
}

// Text plain enough for the printer (accents off, control bytes but BS, LF and CR as blanks).
QByteArray TextoPlano(const QByteArray& Ansi);
QByteArray TextoPlano(const QString& Texto);
// The text in lines of Colunas, broken at blanks where a word fits, each blank-filled to Colunas
// and ended with LF; at most MaxLinhas lines; an empty text is one blank line.
QByteArray QuebraEmLinhas(const QByteArray& Texto, int Colunas, int MaxLinhas);

// A reading's text with every NUL byte a blank.
QByteArray TrocaNulosPorEspaco(QByteArray Texto);
// The cheque layout the printer takes before the value.
QByteArray LayoutCheque();

}  // namespace mecaf
