#pragma once
// The product lookup of the item entry of a table or tab sale: what was typed (a code, a GTIN or the
// label of a weighing scale) becomes one product of the company with a quantity and a unit price,
// ready for insertion. The item-entry window owns the edits and calls these steps in their order.
#include <Decimal.h>

#include <QString>
#include <functional>
#include <optional>

class TVOZaBAL;

namespace buscaproduto {

// The terminal's scale-label layout (EDBALANCALARGURACODIGOBARRAS, EDBALANCALARGURACODIGOPRODUTO,
// EDBALANCACODIGOBARRASDIGITOINICIAL).
struct TRegraEtiqueta {
    int largura_cod_barras = 0;
    int largura_cod_barras_produto = 0;
    int digito_inicial = 0;
};

// What a typed code stands for.
struct TCodigoLido {
    enum class Tipo { Codigo, Etiqueta, Invalido };
    Tipo tipo = Tipo::Codigo;
    QString codigo;               // the code to look up (a label's product part without leading zeros)
    plat::Decimal quantidade{1};  // 1 for a code; a label's value part ÷ 1000
};

// A text of the label's length that starts with its digit is a scale label: the product part follows
// the first digit and must be a whole number; the value part runs from there to the check digit and
// must be digits. Either part wrong gives Invalido ("Informações inválidas!", nothing looked up). Any
// other text is a code with quantity 1. The text is trimmed first.
TCodigoLido LerCodigo(const QString& texto, const TRegraEtiqueta& regra);

// The quantity a label gives a product: below 1 for a product counted in "UN" or "PC" the label
// carried a count (0,003 is 3). A product without a unit is neither.
plat::Decimal QuantidadeEtiqueta(const plat::Decimal& lida, const QString& unidade);

// The lookup record: one found product of the company, for the current sale.
struct TProdutoBusca {
    int id_material = 0;
    QString cod_ref;
    QString descricao;      // shown and stored; a sized description after the size choice
    QString descricao_old;  // the plain description
    QString descricao_p, descricao_m, descricao_g, descricao_gg, descricao_extra;
    int situacao = 0;       // 4 active, 3 inactive
    QString unidade;        // empty when the product has no unit of its company
    std::optional<plat::Decimal> valor_unit;  // the default size's price when sold by size, else mat_008
    std::optional<plat::Decimal> valor_unit_old;  // mat_008, where the 70 % rule starts
    plat::Decimal quantidade{1};
    int ultimo_item = 0;    // the sale's highest item number, 0 when none
    int id_garcom = 0;      // the default waiter, 0 when none
    QString nome_garcom;
    int cod_impressora = 0;
    QString tamanho_padrao;
    bool b_venda_tamanho = false;
    std::optional<plat::Decimal> valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra;
    bool b_peso_balanca = false;
    plat::Decimal tara_balanca;
    int id_categoria = 0;
    bool b_exige_alterar_preco_venda = false;
    bool b_exige_70pc_valor_unit = false;
    bool b_70pc_valor_unit = false;  // the unit price now comes from the 70 % rule

    // quantidade × valor_unit, to the cent (0 without a price).
    plat::Decimal valor_total() const;
};

// The lookup query: the company's available product (status 3 or 4) whose code or GTIN is the text.
// Its unit and the company's size names are optional: without them the unit is empty and the sized
// descriptions carry an empty name.
QString SqlBuscaItem();
std::optional<TProdutoBusca> BuscarProduto(const QString& codigo, int emp, int id_venda);

// The size choice confirmed with `letra`: P, M, G, GG and E take the sized description and price; any
// other letter the plain description and the price it had. The letter becomes the default size.
void AplicarTamanho(TProdutoBusca& p, const QString& letra);

// The 70 % rule on a quantity change: with the rule on for the sale type and for the product, a
// quantity above 0 and below 0,7 gets the unit price 0,7 × base ÷ quantity (to the cent), so that the
// item costs 70 % of the base price. True when it applied.
bool Aplicar70pc(TProdutoBusca& p, bool regra_ligada);

// The scale's text for its last reading (0 time-out, -1 unstable, -2 negative, -9 communication,
// -10 overweight, anything else unknown).
QString TextoLeituraBalanca(const plat::Decimal& ultimo);

// The weight event: a weight above 0 less the tare (when the tare is not 0 and not above it); else 0,
// after "Não foi possível obter o peso da balança. Detalhes:" with the reading's text.
plat::Decimal QuantidadeDoPeso(const plat::Decimal& peso, const plat::Decimal& tara, const plat::Decimal& ultimo);

// Weighs a product on the scale: closed first when open, opened, read with the time-out, closed again.
// A failure of the port shows the scale-error message with its details. The quantity read (0 when
// none: the product is then dropped by the caller).
plat::Decimal Pesar(TVOZaBAL& balanca, int timeout_ms, const plat::Decimal& tara);

// The question for a sale that is not occupied (4 free, 19 reserved, 21 pre-closed); empty for the
// others.
QString PerguntaStatusVenda(int status);

}  // namespace buscaproduto
