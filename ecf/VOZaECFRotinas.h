#pragma once
// Plain routines of the fiscal-printer component that need no printer: an item's total as the
// printer will print it, the quantity that makes a truncating printer print the rounded total, and
// the name of a PAF file. The component forwards to them with its driver's settings.
#include <Decimal.h>

#include <QChar>
#include <QDate>
#include <QByteArray>
#include <QList>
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

// A number as the command log writes it in a label: the decimals it has, without trailing zeros,
// Brazilian comma ("18", "7,5", "0,125").
QByteArray NumeroNoRotuloECF(const plat::Decimal& v);

// CR LF and "|" as LF: the footer message and the closing observation hold lines, and the program
// separates them either way.
QString QuebrasEmLF(QString ATexto);

// A text in lines of at most Colunas characters for the receipt's footer (and the journal): a line
// ends at the text's LF (CR LF counts as LF) or is cut at the column; a cut that leaves "<" or "</"
// last takes two more characters, so a short formatting tag is never split; an LF right after a cut
// is consumed; every line ends with LF; after MaxLinhas lines (0: no limit) the rest is dropped.
// Colunas below 1 cuts nothing.
QString QuebraLinhasECF(const QString& ATexto, int Colunas, int MaxLinhas);

// A text in lines of at most `colunas` characters, each broken at its last blank within them (a
// word longer than a line is cut); CR LF and LF end a line, and empty lines are dropped. Colunas
// below 1 cuts nothing.
QList<QByteArray> QuebraPalavras(QByteArray texto, int colunas);
