#pragma once
// Brazilian conventions for what is shown and typed, whatever the machine's locale: decimal comma,
// day/month/year dates. The process-wide date pattern is used wherever a date becomes text (or text
// a date) without a pattern of its own.
#include "Decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace plat {

// pt_BR as the default locale of the process.
void AplicarConvencoesBrasileiras();
QLocale LocaleBrasil();

void DefinirFormatoDataHora(const QString& padrao);  // e.g. "dd/MM/yyyy HH:mm:ss"
QString FormatoDataHora();
QString DataHoraParaTexto(const QDateTime& dt);
// Parses day, month, year (and an optional time) in the process pattern, or just the date part.
QDateTime TextoParaDataHora(const QString& texto);

// Money as text, to the cent (halves to the even cent), one routine per format of the screens and
// printouts: "1.234,56"; "1234,56" (the edits, the receipt's columns); "R$ 1.234,56" with "-R$ "
// before a negative amount; "R$ 1234,56" (a negative one "R$ -12,00").
QString DinheiroTexto(const Decimal& valor);
QString DinheiroTextoSemMilhar(const Decimal& valor);
QString ReaisTexto(const Decimal& valor);
QString ReaisTextoSemMilhar(const Decimal& valor);

// A number by a numeric mask, always with a decimal comma and full-stop thousands, whatever the
// locale. "0" is a digit always written, "#" one written only when significant, the first "." marks
// the decimal separator, a "," before it asks for thousands grouping; other characters are copied
// (before the number when they stand before its first digit, after it otherwise). Halves round away
// from zero. An empty mask is ",0.00".
QString FormatarMascaraBrasil(const Decimal& valor, const QString& mascara);

}  // namespace plat
