#pragma once
// The outgoing note's rules without a screen: the tax calculators of a line, the line's
// recalculation, the product's presets by purpose and state, the apportioning of freight and
// insurance, the header's totals, the renumbering of a child table and the note numbers of a series.
// Money is worked with four decimals and stored with two (halves to the even cent).
#include <Decimal.h>
#include <Sql.h>

#include <QList>
#include <QString>
#include <QVariant>

namespace notasaida {

using plat::Decimal;

// Status and purpose codes of the outgoing notes.
constexpr int kSituacaoDigitacao = 0;
constexpr int kSituacaoAutorizada = 11;
constexpr int kSituacaoCancelada = 2;
constexpr int kSituacaoAtiva = 4;
enum TFinalidade { fnNormalSaida = 0, fnDevolucaoSaida = 3, fnDevolucaoEntrada = 7, fnNormalEntrada = 8,
                   fnGarantiaSaida = 9 };

// The four decimals of the calculations, and a stored value's two.
Decimal Moeda(const Decimal& v);
Decimal Centavos(const Decimal& v);

// What the ICMS group of a code (as CodigoICMS writes it: "00" … under the normal regime, "101" …
// under the Simples Nacional) carries in the document. A figure the group has no place for is neither
// stored on the line nor counted in the header, or the header would not be the sum of its items.
struct TGrupoICMS {
    bool base = false;      // the operation's base and rate (vBC, pICMS)
    bool reducao = false;   // that base reduced by the line's reduction (pRedBC)
    bool imposto = false;   // the operation's ICMS, base × rate (a deferral, 51, charges none)
    bool credito = false;   // the Simples Nacional credit (pCredSN, vCredICMSSN), kept in the line's ICMS
                            // rate and value: rate × the value of the goods
    bool st = false;        // the substitution charged in this note (vBCST, pICMSST, vICMSST)
    bool stRetido = false;  // the substitution charged before (vBCSTRet, pST, vICMSSTRet)
};
TGrupoICMS GrupoICMS(const QString& codigo);

// ICMS of a line by its code: the operation's ICMS (00, 10, 20, 70, 90, 900), rate × base ÷ 100 with
// the base reduced by pr_RedBc percent where the code has a reduction, or the credit of 101 and 201
// on the unreduced value; 0 for any other code. A value above 0 below one cent is one cent.
// *pr_Base (when given) receives the base the document carries, rounded to cents (0 for a code whose
// group has none).
void CalcularICMS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, const Decimal& pr_RedBc,
                  Decimal& pr_Valor, Decimal* pr_Base = nullptr);
// IPI CSTs 00, 49, 50 and 99 carry a value; the others (01 to 05, 51 to 55) have none. A line without
// its CST yet keeps its value (it cannot be saved so).
bool IPITributado(const QVariant& cst_ipi);
// PIS, COFINS and IPI: base = the value of the goods, value = rate × base ÷ 100 rounded to cents.
// The code is not used.
void CalcularPIS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                 Decimal& pr_Valor);
void CalcularCOFINS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                    Decimal& pr_Valor);
void CalcularIPI(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, Decimal& pr_BaseCalc,
                 Decimal& pr_Valor);

// The figures of one line the recalculation reads and writes.
struct TValoresItem {
    Decimal quantidade, valor_unitario, valor_desconto, valor_despesas;
    QVariant cst, csosn, cfop;  // as stored (null when empty)
    bool efetuar_calculos = true;
    Decimal icms_aliq, icms_aliq_reducao, pis_aliq, cofins_aliq, ipi_aliq;
    QVariant cst_pis, cst_cofins, cst_ipi;
    // Typed, and kept only by the codes with substitution.
    Decimal valor_base_icms_sub, icms_aliq_sub, valor_icms_sub;
    // Written:
    Decimal valor_subtotal, valor_total, valor_desconto_perc;
    Decimal valor_base_icms, valor_icms, valor_base_pis_cofins, valor_pis, valor_cofins, valor_ipi;
};

// The line's ICMS code: the CST with two digits under the normal regime (3), else the CSOSN with three.
QString CodigoICMS(int regime_empresa, const QVariant& cst, const QVariant& csosn);
// The recalculation of a line being edited: subtotal, discount percentage, total and, with
// efetuar_calculos, the bases and taxes (no ICMS for CFOP 1917 and 2917), the substitution's typed
// base and value cleared for a code without substitution and the IPI for a CST without it.
void RecalcularItem(TValoresItem& v, int regime_empresa);
// CFOP 1917 and 2917 (consignment returns) carry no ICMS.
bool CfopSemICMS(const QString& cfop);

// The product's CFOP for the note's purpose and the customer's state; `atual` when the purpose keeps
// it (entries), and the note's CFOP when the result is empty.
struct TCfopsProduto {
    QString consumidor, venda_outra_uf, devolucao, devolucao_outra_uf, garantia, garantia_outra_uf;
};
QString CfopDoProduto(int finalidade, bool mesma_uf, const TCfopsProduto& p, const QString& atual,
                      const QString& cfop_nota);

// The CFOPs that need referenced documents, and the header's checks.
bool CfopExigeReferenciado(const QString& cfop);
bool CfopDeSaida(const QString& cfop);
// Purposes 0, 3 and 7 need a CFOP that begins with 5 or 6.
bool FinalidadeExigeCfopSaida(int finalidade);
bool UfPlacaValida(const QString& uf);

// One line of the apportioning: its total and gross weight (unit weight × quantity), and the shares.
// `linhas` lines of the note alike in total and weight may stand as one: each gets the same shares.
struct TLinhaRateio {
    int item = 0;
    Decimal valor_total, peso;
    Decimal frete, seguro;
    int linhas = 1;
};
// Freight over the weights when there are any, else over the values; insurance always over the
// values. The divisor of the values is the header's goods value, or the sum of the lines' totals when
// that is 0; when both are 0 line 1 takes everything. Shares are stored with two decimals and the
// remainder of each goes to line 1 (the first of the list, which stands for itself alone), so they
// add up to the freight and the insurance.
void RatearFreteSeguro(const Decimal& frete, const Decimal& seguro, const Decimal& valor_produtos,
                       QList<TLinhaRateio>& linhas);

// One line as its document item carries it, from the line's stored columns (a query over
// nota_saida_item): the goods' value the line rounded itself, and only the taxes its ICMS and IPI
// groups have a place for. The header's totals, the document's items and the DANFE all read this.
struct TItemDocumento {
    Decimal vProd, vDesc, vOutro, vFrete, vSeg;
    Decimal vBC, pRedBC, pICMS, vICMS;
    Decimal pCredSN, vCredICMSSN;
    Decimal pMVAST, vBCST, pICMSST, vICMSST;
    Decimal vBCSTRet, pST, vICMSSTRet;
    Decimal vIPI, vPIS, vCOFINS;
};
TItemDocumento ItemDocumento(const plat::Consulta& linha, int regime_empresa);

// The note's lines summed in groups of the codes that decide which of their figures the document
// carries (ICMS and IPI): one item per group, its amounts the sums of its lines', its rates and
// shares 0. SomarTotais over them gives what it gives over the lines one by one, without every line
// brought over.
QList<TItemDocumento> ItensSomadosPorGrupo(int id_nota, int id_empresa, int regime_empresa);

struct TTotaisNota {
    Decimal valor_base_icms, valor_icms, valor_base_icms_sub, valor_icms_sub, valor_ipi, valor_despesas,
        valor_desconto, valor_pis, valor_cofins, valor_produtos, valor_icms_retido, valor_frete, valor_seguro,
        valor_total;
};

// The header's totals: each the sum of its items' own rounded values, with the header's freight and
// insurance (the lines' shares add up to them), and the note's total by ValorTotalNota.
TTotaisNota SomarTotais(const QList<TItemDocumento>& itens, const Decimal& frete, const Decimal& seguro);
// The NF-e's total: goods − discount + substitution + freight + insurance + other expenses + IPI (these
// notes carry no import tax, poverty-fund substitution, returned IPI nor relieved ICMS).
Decimal ValorTotalNota(const TTotaisNota& t);

// The apportioning over the note's active lines and the header's totals, in one transaction; the
// header's freight and insurance are the ones given (written with the totals). Returns the totals.
// With id_nota 0 (a note not saved yet, without lines) only the sums are made.
TTotaisNota AtualizarTotaisNota(int id_nota, int id_empresa, const Decimal& frete, const Decimal& seguro);
// The same with the header's own freight and insurance, for a note still being typed: a note is sent
// with the totals of the rules it is built with, whenever its lines were typed. Any other note is
// left as it is.
void RefazerTotaisNota(int id_nota, int id_empresa);

// The lines of one child table of the note numbered 1, 2, 3 … in their order, in one transaction.
void ReordenarItens(const QString& tabela, int id_nota, int id_empresa);
// Removes one line of a child table and renumbers the rest, in one transaction; true when the line
// was there. The item table's removal also brings the totals up to date (same transaction).
bool RemoverItem(const QString& tabela, int id_nota, int id_empresa, int item, const Decimal& frete = {},
                 const Decimal& seguro = {});

// The series a new note of the company takes, as an expression over its row of `empresas` under
// `alias`: its own series, or 1 while it still holds the 0 every company starts with and none of its
// notes is of series 0 (a shop that issued in series 0 goes on in it).
QString ExpressaoSerieProposta(const QString& alias);

// Note numbers of a series: whether another note of the company has it, and the first number above
// `desde` no note of the series has.
bool NumeroUsado(int id_empresa, int serie, int numero, int id_nota_propria);
int ProximoNumeroLivre(int id_empresa, int serie, int desde);
// The company's counter moved up to the number (never back), inside the caller's transaction.
void AvancarContadorNFe(int id_empresa, int numero);

// The child tables a note's lines live in.
bool TabelaFilhaNota(const QString& tabela);

}  // namespace notasaida
