#pragma once
// The ESC/ECF printers come from several makers; the printer names its maker in register "15|0" and a
// handful of rules follow that maker's own ways: how line feeds reach the paper, the dialect of the
// formatting tags and the escapes of a block, and the answer memory's file next to the program.
// The driver's brand operations call these.
#include <Decimal.h>

#include <QByteArray>
#include <QString>
#include <optional>

class TVOZaECFClass;
class TVOZaInformacoes;

// True when the upper-cased maker name contains the word ("BEMATECH", "DARUMA", "EPSON").
bool MarcaEscECFContem(const QString& MarcaECF, const char* Palavra);
inline bool MarcaEscECFBematech(const QString& MarcaECF) { return MarcaEscECFContem(MarcaECF, "BEMATECH"); }
inline bool MarcaEscECFDaruma(const QString& MarcaECF) { return MarcaEscECFContem(MarcaECF, "DARUMA"); }
inline bool MarcaEscECFEpson(const QString& MarcaECF) { return MarcaEscECFContem(MarcaECF, "EPSON"); }

// Line feeds of the texts sent to the printer (closing observation, report and linked-receipt lines):
// nothing on a Daruma, nor on an Epson on a serial line; otherwise every LF not preceded by ESC gets
// a CR before it, and on a Bematech the ESC before an LF is dropped (the LF stays).
QByteArray AjustarQuebrasLinhaEscECF(const QByteArray& Texto, const QString& MarcaECF, bool PortaBiblioteca);

// A tag in the maker's dialect; other makers get the base's answer.
QByteArray TraduzirTagEscECF(const QString& MarcaECF, const QByteArray& ATag, TVOZaECFClass* ECF);
// A block (bar codes and the like) in the maker's dialect; except on a Daruma its NUL and LF bytes,
// and on an Epson its CR bytes too, are preceded by ESC so the line-feed handling leaves them alone.
QByteArray TraduzirTagBlocoEscECF(const QString& MarcaECF, const QByteArray& ATag, const QByteArray& Conteudo,
                                  TVOZaECFClass* ECF);

// The answer-memory file: the one the application chose, else "VOZaECFEscECF" + the ECF number in
// three characters (left-padded with "0", or its first three) + ".txt" in the program folder.
QString ArqMemoriaEscECF(const QString& NomeArqMemoria, const QString& PastaPrograma, const QString& NumECF);

// Whether a memory read back at activation still belongs to the printer: its "VendaBruta" (as
// AsFloat; not a number counts as 0) equals the printer's gross sales now. A missing entry or an
// unreadable gross sales (nullopt) means it does not.
bool MemoriaEscECFValida(const TVOZaInformacoes& Memoria, const std::optional<plat::Decimal>& VendaBrutaECF);

// Stores the gross sales × 100, rounded, as an integer text under "VendaBruta".
void GuardarVendaBrutaEscECF(TVOZaInformacoes& Memoria, const plat::Decimal& VendaBruta);

// Writes the memory whole, readable and writable by its owner only: it holds the running receipt.
void GravarArqMemoriaEscECF(const TVOZaInformacoes& Memoria, const QString& Arquivo);
