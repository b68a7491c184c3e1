#pragma once
// The rules of an incoming (supplier) invoice typed in: the tax computation of a line, the checks of
// its header, and the writes that keep its rows together (the apportioning of freight and insurance
// over the lines with the header's totals, and the renumbering of a child table), each one
// transaction. Everything runs for the logged-in company (Projeto) unless a company is given.
#include <Decimal.h>

#include <QDate>
#include <QString>

namespace plat {
class Conexao;
}

namespace nfentrada {

// ICMS of a line (amounts carried with four decimals, rates in percent): only for the situations
// "00", "20", "90" and "101". The base is the value, reduced by pr_RedBc percent for "20" and "90";
// a positive value below 0.01 becomes 0.01; the result is rounded to the cent (halves to even).
void CalcularICMS(const QString& ps_CST, const plat::Decimal& pr_Aliq, const plat::Decimal& pr_ValorProd,
                  const plat::Decimal& pr_RedBc, plat::Decimal& pr_Valor);
// PIS and COFINS apply in every situation: base = the value, value = base x rate / 100 to the cent.
void CalcularPIS(const QString& ps_CST, const plat::Decimal& pr_Aliq, const plat::Decimal& pr_ValorProd,
                 plat::Decimal& pr_BaseCalc, plat::Decimal& pr_Valor);
void CalcularCOFINS(const QString& ps_CST, const plat::Decimal& pr_Aliq, const plat::Decimal& pr_ValorProd,
                    plat::Decimal& pr_BaseCalc, plat::Decimal& pr_Valor);

// The ICMS situation of a line: the CST with two digits for a company of the normal regime (crt 3),
// else the CSOSN with three; no code counts as 0.
QString SituacaoICMS(int regime_empresa, int cst, int csosn);

// A line's values as its editor holds them, and what the computation gives back.
struct TCalculoItem {
    plat::Decimal quantidade;
    plat::Decimal valor_unitario;
    plat::Decimal valor_desconto;
    plat::Decimal valor_despesas;
    plat::Decimal icms_aliq;
    plat::Decimal icms_aliq_reducao;
    plat::Decimal pis_aliq;
    plat::Decimal cofins_aliq;
    int cst = 0;    // 0 also for none
    int csosn = 0;
    // In and out: rewritten only when the computation owns the bases.
    plat::Decimal valor_base_icms;
    plat::Decimal valor_base_pis_cofins;
    // Out.
    plat::Decimal valor_subtotal;
    plat::Decimal valor_total;
    plat::Decimal valor_desconto_perc;
    plat::Decimal valor_icms;
    plat::Decimal valor_pis;
    plat::Decimal valor_cofins;
};

// The line's subtotal, total, discount percentage, ICMS, PIS and COFINS; with calcula_bases the ICMS
// base (unreduced) and the PIS/COFINS base become the total too.
void CalcularItem(TCalculoItem& item, int regime_empresa, bool calcula_bases);

// The state of a vehicle plate: empty, one of the 27 states or "EX", exactly in capitals.
bool UFPlacaValida(const QString& uf);

// Whether another invoice (of any company) of the supplier has the number with an issue date in the
// same calendar year.
bool NumeroDuplicado(int id_nota_entrada, int id_fornecedor, int numero, const QDate& data_emissao,
                     plat::Conexao* conexao = nullptr);

// The header's freight, insurance and products value as the editor holds them.
struct TCabecalhoRateio {
    plat::Decimal valor_frete;
    plat::Decimal valor_seguro;
    plat::Decimal valor_produtos;
};

// The header totals from the lines.
struct TTotaisNota {
    plat::Decimal valor_icms, valor_base_icms, valor_icms_sub, valor_base_icms_sub, valor_ipi, valor_despesas,
        valor_desconto, valor_pis, valor_cofins, valor_produtos, valor_total;
};

// Spreads the freight (by gross weight, else by value) and the insurance (by value) over the active
// lines, the remainders on line 1. The divisor is the header's products value; when that is 0 the
// sum of the active lines' totals, and when that is 0 too line 1 takes everything.
void RateiaFreteSeguro(int id_nota_entrada, const TCabecalhoRateio& cabecalho, plat::Conexao* conexao = nullptr);
// The apportioning and then the header's totals from all the lines, written to the header too, in
// one transaction; the totals are returned for the editor.
TTotaisNota AtualizaTotalNota(int id_nota_entrada, const TCabecalhoRateio& cabecalho, plat::Conexao* conexao = nullptr);

// The child tables of an invoice.
enum class TTabelaNota { Itens, DocReferenciados, Duplicatas };
QString NomeTabela(TTabelaNota tabela);
// Renumbers the table's rows of the invoice 1, 2, 3 ... in their order, in one transaction.
void ReordenaItensNf(TTabelaNota tabela, int id_nota_entrada, plat::Conexao* conexao = nullptr);
// Removes one row and renumbers the rest; a line removed also recomputes the totals. One transaction.
void RemoverItemNota(TTabelaNota tabela, int id_nota_entrada, int item, const TCabecalhoRateio& cabecalho,
                     TTotaisNota* totais = nullptr, plat::Conexao* conexao = nullptr);

// The instalments' sum of the invoice, and what a new one proposes: the total less that sum.
plat::Decimal SomaDuplicatas(int id_nota_entrada, plat::Conexao* conexao = nullptr);

}  // namespace nfentrada
