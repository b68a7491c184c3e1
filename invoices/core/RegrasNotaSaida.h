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

// ICMS of a line: the value of rate × base ÷ 100 for the codes "00", "20", "90" and "101" (0 for any
// other), the base reduced by pr_RedBc percent for "20" and "90"; a value above 0 below one cent is
// one cent. *pr_Base (when given) receives the base the value was taken on, rounded to cents.
void CalcularICMS(const QString& ps_CST, const Decimal& pr_Aliq, const Decimal& pr_ValorProd, const Decimal& pr_RedBc,
                  Decimal& pr_Valor, Decimal* pr_Base = nullptr);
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
    // Written:
    Decimal valor_subtotal, valor_total, valor_desconto_perc;
    Decimal valor_base_icms, valor_icms, valor_base_pis_cofins, valor_pis, valor_cofins, valor_ipi;
};

// The line's ICMS code: the CST with two digits under the normal regime (3), else the CSOSN with three.
QString CodigoICMS(int regime_empresa, const QVariant& cst, const QVariant& csosn);
// The recalculation of a line being edited: subtotal, discount percentage, total and, with
// efetuar_calculos, the bases and taxes (none for CFOP 1917 and 2917).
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
struct TLinhaRateio {
    int item = 0;
    Decimal valor_total, peso;
    Decimal frete, seguro;
};
// Freight over the weights when there are any, else over the values; insurance always over the
// values. The divisor of the values is the header's goods value, or the sum of the lines' totals when
// that is 0; when both are 0 line 1 takes everything. Shares are stored with two decimals and the
// remainder of each goes to line 1, so they add up to the freight and the insurance.
void RatearFreteSeguro(const Decimal& frete, const Decimal& seguro, const Decimal& valor_produtos,
                       QList<TLinhaRateio>& linhas);

struct TTotaisNota {
    Decimal valor_base_icms, valor_icms, valor_base_icms_sub, valor_icms_sub, valor_ipi, valor_despesas,
        valor_desconto, valor_pis, valor_cofins, valor_produtos, valor_icms_retido, valor_total;
};

// The apportioning over the note's active lines and the header's totals, in one transaction; the
// header's freight and insurance are the ones given (written with the totals). Returns the totals.
// With id_nota 0 (a note not saved yet, without lines) only the sums are made.
TTotaisNota AtualizarTotaisNota(int id_nota, int id_empresa, const Decimal& frete, const Decimal& seguro);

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
