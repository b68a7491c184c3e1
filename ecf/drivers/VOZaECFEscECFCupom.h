#pragma once
// The ESC/ECF driver's document routines that need no printer: the wrapping of report and
// observation texts, the cutting of a report into the commands that carry it, and the payment
// bookkeeping of the answer memory with the search of the payment a linked receipt belongs to.
#include <Decimal.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class TVOZaInformacoes;

namespace EscECFCupom {

// The printer takes at most this many bytes of text in one command.
inline constexpr int MaxBytesTexto = 512;

// Lines of at most `colunas` characters, each ended by LF (CR LF pairs count as one LF); a line
// feed inside the width breaks the line there, and a three-character formatting tag at the end of
// a line is not split. `maxLinhas` 0 is no limit. On the Bematech brand every line is padded with
// blanks to the width (or cut to it). The last LF becomes a NUL; an empty text is one empty line.
QByteArray AjustarLinhasTexto(const QByteArray& texto, int colunas, int maxLinhas, bool bematech);

// ESC CR and ESC LF hidden from the wrapping (as ESC 0xD5 and ESC 0xD2) and given back after it.
QByteArray ProtegerQuebrasEscapadas(QByteArray texto);
QByteArray RestaurarQuebrasEscapadas(QByteArray texto);

struct ParteRelatorio {
    QByteArray texto;
    // One second per four lines of the part.
    int timeOutSegundos = 0;
};

// A prepared report text cut into parts of at most MaxBytesTexto bytes, each breaking after its
// last LF (or, without one, at a whole number of lines of `colunas`).
std::vector<ParteRelatorio> DividirRelatorio(const QByteArray& texto, int colunas);

// Books a payment just made: "NumPagtos" one more, "Pagto<n>" as code|value|means, "TotalAPagar"
// from the printer's first field ("000" without one) and "TotalPago" in cents.
void RegistrarPagamento(TVOZaInformacoes& memoria, const QString& codFormaPagto, const plat::Decimal& valor,
                        int codMeioPagamento, const QString* campo1);

// The payment a linked receipt of this method and value belongs to. `sequencia` is the payment
// sequence sent to the printer, `indice` the "Pagto" entry that is written back with `pagamento`
// (marked with "*" when it matched, so it is not bound twice; empty when there was no search).
struct PagamentoVinculado {
    int sequencia = 1;
    int indice = 1;
    QString pagamento;
};

// `contaNaSequencia` says whether a payment of a method counts in the sequence (on the Epson brand
// only the methods that allow linked receipts do; on the others every payment does).
PagamentoVinculado BuscarPagamentoVinculado(const TVOZaInformacoes& memoria, const QString& codFormaPagto,
                                            const plat::Decimal& valor,
                                            const std::function<bool(const QString&)>& contaNaSequencia);

}  // namespace EscECFCupom
