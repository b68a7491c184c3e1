#pragma once
// An outgoing note as the NF-e document of model 55: the note, its customer, carrier, lines,
// referenced documents and instalments read back from the database and put into the component's one
// note, whose XML is then built. Taxes are not computed here: every value is what the editors stored.
// Nothing is written to the database.
#include <QDate>
#include <QString>

namespace plat {
class Conexao;
class Consulta;
}
class TVOZaNFe;

namespace notasaida {

// The list's query of the notes (note, customer, CFOP and carrier columns) without its WHERE; the
// alias of the note is "ns".
QString SqlNotasSaida();
// The order of the list.
QString OrdemNotasSaida();
// The list's filter: the date column (0 emission, 1 exit, 2 cancellation) from inicio to fim (the
// whole day of fim), and the customer (0 any), status (-1 any), CFOP (blank any) and purpose (99 any).
struct TFiltroNotasSaida {
    int coluna_data = 0;
    QDate inicio;
    QDate fim;
    int cliente = 0;
    int situacao = -1;
    QString cfop;
    int finalidade = 99;
};
// The list's query of the company's notes by the filter, every value bound.
void DefinirConsultaNotasSaida(plat::Consulta& q, int id_empresa, const TFiltroNotasSaida& f);

// The company's columns the document's issuer takes.
QString SqlEmpresaNFe();
// The note's lines with their product, unit, stock sector and tax-estimate amounts, by item; bound
// :id_nota and :id_empresa.
QString SqlItensNFe();

// Fills the component (its notes cleared, one added) and builds the XML and the key. cNF is the
// numeric code of the key (0 to 99999998). Raises with the first failing check's message: an origin
// or a code unknown, the customer's address incomplete, a company CEP or city code that is no number.
void GerarNFe(TVOZaNFe& nfe, int id_nota, int id_empresa, int cNF, plat::Conexao* conexao = nullptr);

// The note's numeric code: drawn at its first send and kept, so a resend builds the same key.
int CodigoNumericoNota(int id_nota, int id_empresa, plat::Conexao* conexao = nullptr);
// A random numeric code, 0 to 99999998.
int SortearCodigoNumerico();

}  // namespace notasaida
