#pragma once
// The Sweda STX driver's own small pieces: the control bytes of the link, the fields of a reply
// block, numbers read from the printer's registers, and the texts that go into a command.
#include <Decimal.h>

#include <QByteArray>
#include <QString>

namespace swedastx {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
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

// Digits in hundredths, 0 when they are none.
inline plat::Decimal Centesimos(const QByteArray& t)
{
    return plat::Decimal::deMantissa(Numero(t), 2);
}

// The return code of a reply's four digits; -1 when they are not a number.
inline int CodigoNumerico(const QByteArray& codigo)
{
    const QByteArray c = codigo.trimmed();
    if (codigo.size() < 4 || c.isEmpty())
        return -1;
    const bool negativo = c.startsWith('-');
    const QByteArray d = negativo ? c.mid(1) : c;
    if (!SoDigitos(d))
        return -1;
    return negativo ? -d.toInt() : d.toInt();
}

// The return code of a block (positions 6 to 9), 0 when it is not a number.
inline int CodigoBloco(const QByteArray& bloco)
{
    const int c = CodigoNumerico(bloco.mid(5, 4));
    return c < 0 ? 0 : c;
}

// The state notifications that tell of work in progress: the reply goes on after them.
inline bool CodigoDeProgresso(int codigo)
{
    switch (codigo) {
    case 0: case 40: case 54: case 74: case 98: case 99: case 103: case 104: case 105: case 109: case 127:
    case 159: case 172: case 198: case 200: case 207: case 217: case 220: case 228:
        return true;
    default:
        return false;
    }
}

// A text of the operator's or the customer's that goes into a field: cut to its width, "|" made
// "/" (it would end the field) and control bytes made blanks (none may carry STX or ETX into the
// frame); an observation keeps its line breaks.
QByteArray Campo(const QString& Texto, int Largura, bool Observacao = false);
QByteArray Campo(const QByteArray& Texto, int Largura, bool Observacao = false);

// A field's text cut to its width, then trimmed.
inline QByteArray CampoAparado(const QString& Texto, int Largura)
{
    return Campo(Texto, Largura).trimmed();
}

// A table's index: two digits from 01.
inline QString DoisDigitos(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// The k-th slot (from 0) of a register cut in slots of that width.
inline QByteArray FatiaRegistro(const QByteArray& r, int k, int largura)
{
    return r.mid(qsizetype(k) * largura, largura);
}

// A bit of the first flag byte of a status reply; false for a reply of another task or too short.
inline bool BitDoStatus(const QByteArray& r, quint8 mascara)
{
    return r.mid(2, 2) == "34" && r.size() >= 12 && (quint8(r.at(11)) & mascara) != 0;
}

// The message of a return code that has one of its own (empty for the others), and whether a code
// without one is among those the printer's manual explains.
QString MensagemPropria(int Codigo);
bool ConsulteOManual(int Codigo);

}  // namespace swedastx
