#pragma once
// The Bematech driver's fields of a command and of a reply, for its units: fixed fields of digits
// (a value too long for one is refused before anything is sent), texts padded with blanks, and the
// packed BCD of the replies. Defined with the receipt's operations.
#include <Decimal.h>

#include <QByteArray>

namespace BematechCupom {

// An integer (already rounded) in n digits, zeros on the left; EVOZaECFCMDInvalido when it does not
// fit (or is negative).
QByteArray Z(long long x, int n);
// Rounded to the integer, halves to even.
long long R(const plat::Decimal& x);
// A value times 10^casas, rounded, in n digits.
QByteArray ZR(const plat::Decimal& x, int casas, int n);
// A text left-aligned in n characters, blanks after it or cut.
QByteArray P(const QByteArray& t, int n);
// Packed BCD as its decimal digits, high nibble first.
QByteArray DigitosBCD(const QByteArray& bcd);
// Digits as a value with `casas` decimals (0 when they are no number).
plat::Decimal Centavos(const QByteArray& digitos, int casas);
// Digits as a whole number, 0 when they are none.
int Inteiro(const QByteArray& digitos);

}  // namespace BematechCupom
