#pragma once
// The ESC/ECF driver's reading rules on their own: what it makes of the printer's information registers
// (the state from register "16|5" and its brand refinements, dates, amounts, rates, the Epson document
// kinds), how a table's new position and a description are formed, and the firmware comparison of the
// activation. They take the fields already split on "|", so the driver and its tests share one form.
#include <VOZaECFTipos.h>

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace escecf {

// The makers whose printers get rules of their own; any other name gets none.
enum class Fabricante { Outro, Bematech, Daruma, Epson };

// Two firmware versions part by part (parts separated by "."; numeric parts as numbers, others as
// text; the first differing part decides; a version with parts left over is the higher). <0, 0, >0.
int CompararVersao(const QString& A, const QString& B);

// A text read as a whole number; Padrao when it is none.
int Inteiro(const QString& Texto, int Padrao);

// A register amount in hundredths ("150000" is 1,500.00); a comma as well as a point is taken as the
// decimal mark; 0 when it is no number.
plat::Decimal Centesimos(const QString& Texto);

// A rate field: its digits only, in hundredths ("1800" and "18,00" are both 18.00); 0 without digits.
plat::Decimal TaxaDosDigitos(const QString& Texto);

// The rate as the rate-programming command writes it: × 100, rounded to 9 places and truncated, in 4
// digits with leading zeros. A rate that needs more than 4 digits would shift the fields after it,
// so it is refused (EVOZaECFCMDInvalido) and nothing is to be sent.
QByteArray TaxaEmQuatroDigitos(const plat::Decimal& Aliquota);

// Register "9": ddMMyyyyhhnnss, and a "V" in either case at the end on summer time. Null when no date.
QDateTime DataHoraRegistro(const QString& Texto);
bool HorarioVeraoRegistro(const QString& Texto);
// Register "8" field 1 as ddMMyyyy; null when it is no date.
QDateTime DataMovimentoRegistro(const QString& Campo);

// A rate's name as the rate lookup expects it: "T"/"S" (either case) followed by two digits, the
// letter written twice ("T1" and "T01" both become "TT01", "t5" "tt05"); any other text unchanged.
QString IndiceAliquotaICMS(const QString& AliquotaICMS);

// The Epson code of the last document; docNenhum for any code it has no kind for.
TVOZaECFTipoDocumento TipoDocumentoEpson(int Codigo);

// A description as the printer keeps it: accented letters as their plain letters, any other character
// outside printable ASCII but BS, LF and CR as a blank, at most 15 characters.
QString AjustaDescricao(const QString& Descricao);

// The answer memory's file name when the application gives none, from the ECF number (trimmed,
// left-padded with "0" to 3 characters or cut to its first 3): 1 gives "VOZaECFEscECF001.txt".
QString NomeArqMemoriaPadrao(const QString& NumECF);

// The printer position of a new table entry: 1 for an empty table, else the last entry's index read
// as a number (the table's count when it is none) plus 1; a Posicao that is not blank overrides it
// when it is a number.
int PosicaoNovaEntrada(const QString& UltimoIndice, int Quantidade, const QString& Posicao);

// One rate of register "5" (groups of 4 fields: index, type letter, rate, day total; an incomplete
// group at the end is left out).
struct AliquotaLida {
    int Sequencia = 0;
    QChar Tipo;
    QString Indice;
    plat::Decimal Aliquota, Total;
};
std::vector<AliquotaLida> AliquotasDoRegistro(const QStringList& Campos);

// One non-taxed totalizer of register "6|0" (pairs: index, total); "S" when its index holds an "S".
struct TotalizadorLido {
    QString Indice;
    QChar Tipo;
    plat::Decimal Total;
};
std::vector<TotalizadorLido> TotalizadoresDoRegistro(const QStringList& Campos);

// What the state needs of the printer: a register's fields, and the maker's flag byte of the last
// reply (the Daruma printers mark a blocked day and a pending Z there).
struct FonteEstado {
    // The register's text, its trailing separators removed (as RetornaInfoECF gives it).
    std::function<QString(const QString& Registrador)> Registro;
    std::function<quint8()> FabricanteDaUltimaResposta;
};

// The printer's state of an active driver from register "16|5" and its refinements per maker;
// EmPagamento turns a sale into a payment (the receipt has been subtotalled).
TVOZaECFEstado EstadoDaImpressora(Fabricante Marca, bool EmPagamento, const FonteEstado& Fonte);

}  // namespace escecf
