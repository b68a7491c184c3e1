#pragma once
// The rules of the receipt footer that need no printer: the shop's own text of the tax line and the
// counters written with a fixed number of digits.
#include <Decimal.h>

#include <QString>

#include <vector>

// Checks the shop's tax text (Imposto.Texto) as a pattern for at most NumArgumentos numbers: "%%"
// and the number conversions "%f", "%e", "%g" ("%F", "%E", "%G" too), each with any of the flags
// "-+ 0#", a width and a precision of at most two digits each. Anything else after a "%" (a text or
// integer conversion, "*", a length, an argument index, the pattern ending), or more conversions
// than NumArgumentos, raises EVOZaECFErro "Texto de tributos inválido: " + the pattern.
void VerificarTextoTributos(const QString& Padrao, int NumArgumentos);

// The pattern checked as above for Argumentos.size() numbers and filled with them in order, as C's
// printf writes a number but with a decimal comma; the values are exact and halves round away from
// zero. A conversion never reads past the arguments.
QString FormatarTextoTributos(const QString& Padrao, const std::vector<plat::Decimal>& Argumentos);

// A count with at least Digitos digits, zeros in front, the sign before them ("%2.2d").
QString InteiroComDigitos(long long Valor, int Digitos);
