#pragma once
// Plain routines of the fiscal-printer component that need no printer: an item's total as the
// printer will print it, the quantity that makes a truncating printer print the rounded total, and
// the name of a PAF file. The component forwards to them with its driver's settings.
#include <Decimal.h>

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>

#include <functional>

// Raises Qtd by steps of one unit of its last decimal (DecimaisQtd) until Qtd × ValorUnitario,
// truncated to 10^Precisao (-2: cents), prints what rounding (halves away from zero) would; never
// past that point. A total that truncates to the rounded one leaves Qtd as it is.
void ArredondarPorQtd(plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, int Precisao, int DecimaisQtd);

// The item total to ADecimais decimals: FlagAT "A" rounds (ABNT NBR 5891: halves to even), "T"
// truncates, in either case; anything else rounds when ImpressoraArredonda says the printer does
// (asked only then). Truncating with ArredondaPorQtd first adjusts a copy of the quantity.
plat::Decimal CalculaTotalItem(const plat::Decimal& AValorUnitario, const plat::Decimal& AQtd, int ADecimais,
                               QChar FlagAT, const std::function<bool()>& ImpressoraArredonda, bool ArredondaPorQtd,
                               int DecimaisQtd);

// One base-36 digit: "0".."9", "A".."Z"; above 35 "Z", below 0 "0".
QChar DigitoBase36(int Valor);

// The twelve-character name of a day's PAF file: RFDID filled with "1" (or cut) to 3, the last 5
// characters of the trimmed serial number filled with "0" on the left, ".", then day, month and
// two-digit year as base-36 digits. An invalid date raises EVOZaECFErro.
QString NomeArquivoCAT52(const QString& RFDID, const QString& NumSerie, const QDate& Data);

// A field given from outside (a payee, a city, a description) without the bytes a printer could
// take for a command: those below 0x20 and DEL are removed; with ManterLF a line feed stays, where
// the field holds lines.
QString SemBytesDeControle(const QString& ATexto, bool ManterLF = false);

// A flag as the command log writes it in a label: "-1" for true, "0" for false.
QByteArray FlagNoRotuloECF(bool b);

// Money as the component sends it: to the cent, halves to the even cent.
plat::Decimal CentavosECF(const plat::Decimal& v);

// A value as the command log writes it in a label: two decimals, Brazilian comma.
QString ValorNoRotuloECF(const plat::Decimal& v);

// A text in lines of at most Colunas characters, each ended by LF (CR LF counts as LF): a longer
// line is cut at the width, two characters later when the cut would fall just after "<" or "</"
// (a short tag stays whole), and an LF right after the cut is consumed. Once MaxLinhas lines are
// made (0: no limit) the rest is dropped. A width of 0 or less cuts nothing.
QByteArray QuebraLinhasECF(const QByteArray& Texto, int Colunas, int MaxLinhas = 0);
