#pragma once
// One sale as every screen of its road reads it: the header (table or tab, counts, totals, customer,
// waiter), its active lines with their add-ons, its active advance payments, and whether the service
// charge and the cover are charged on it. The map fills the header from its own row (it reads every
// sale in one query); the item window, the closing screens, the closing service and the receipts read
// the same model, loaded once by LerVenda, and compute its figures with the rules of RegrasValores.
#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace plat {
class Conexao;
}

namespace venda {

// An active line of the sale (vendaitem, status 4), in line order.
struct TLinhaVenda {
    int nro_item = 0;  // ite_001
    int id_material = 0;
    QString descricao_item;  // the product's name
    plat::Decimal vlrvenda;
    plat::Decimal qtdevenda;
    plat::Decimal desconto;   // the line's discount in money
    plat::Decimal acrescimo;  // the line's add-on amount, once per line
    plat::Decimal valor_total;
    QDateTime data_hora_lancamento;
    int id_garcom = 0;
    QString nome_garcom;
    QString observacao;
    int item_fracionado = 0;  // 0: a whole item
};

// An add-on of an active line, at the add-on's own price.
struct TOpcionalVenda {
    int nro_item = 0;  // the line it belongs to
    int id_opcional = 0;
    QString descricao;
    plat::Decimal valor;
};

// An active advance payment of the sale (venda_pag_antecipado, status 4), in key order.
struct TAntecipadoVenda {
    int id_venda_pag_antecipado = 0;
    int id_formapgto = 0;
    QString desc_formapgto;  // for_002
    bool dinheiro = false;   // a cash form
    bool fiado = false;      // a store-credit form
    plat::Decimal valor;
};

struct TVenda {
    // --- the header ------------------------------------------------------------------------------
    int id_venda = 0;
    int nro_venda = 0;
    int sit_001 = 0;  // the status the sale was read at
    int cod_venda = -1;  // ven_029, -1 when the sale has none
    QString tipo_venda;  // "M" table, "C" tab, "B" counter, "P" PDV, "D" delivery
    int id_mesa = 0;
    int nro_mesa = 0;     // the table's number (the tab's on the map)
    QString nome_mesa;    // the table's own name (mes_002), empty without a table
    QString descricao_mesa;  // "MESA 03", "COMANDA 33" or "BALCÃO"
    QString nro_nome_mesa;
    QString obs_mesa;
    int usu_001_1 = -1;  // the user who opened the sale
    QDateTime data_abertura;
    plat::Decimal valor_venda;  // ven_009: the items plus the addition, less the discount
    plat::Decimal valor_tx;     // the service charge, when charged
    plat::Decimal couvert_m;    // the cover prices, when charged
    plat::Decimal couvert_f;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    int nro_pessoas = 0;
    bool pessoas_informadas = false;  // the sale has its count of people (a new table's has none)
    plat::Decimal desconto;          // the closing's discount (the screen's)
    plat::Decimal desconto_percent;
    plat::Decimal desconto_venda;    // ven_007, as stored
    plat::Decimal acrescimo_venda;   // ven_008, as stored
    plat::Decimal valor_antecipado;  // the sum of the active advance payments
    plat::Decimal total_pago;
    plat::Decimal total_pago_antecipado;
    plat::Decimal valor_restante;
    plat::Decimal valor_troco;
    QString cpf_cliente;   // the sale's CPF, else the customer's
    QString cpf_venda;     // the sale's own CPF
    QVariant cli_001;      // null: no customer
    QString nome_cliente;  // the sale's customer name, else the customer's
    QString nome_cadastro_cliente;  // the customer's registered name
    QString endereco_cliente;       // the customer's street
    QVariant b_taxa_entrega;        // null when never set
    QString observacoes;            // ven_030
    int id_caixa = 0;
    int numero_cupom = 0;
    int id_orcamento = 0;
    int id_formapgto_orcamento = 0;
    int nro_itens = 0;
    plat::Decimal total_itens;
    plat::Decimal valor_desconto_itens;
    QString usu_002;         // the first waiter of the active lines
    QString nome_vendedor;   // the same waiter, as the receipts name it
    QString nome_vendendor;  // that waiter's full name
    QString vendedor;        // the sale's seller (id_vendedor)
    // --- the flags ---------------------------------------------------------------------------------
    bool taxa_servico = false;  // the service charge is charged (and shown added to the total)
    bool couvert = false;       // the cover is charged
    // --- calculated (CalcularTotais) ---------------------------------------------------------------
    plat::Decimal total_couvert;
    plat::Decimal valor_total_venda;
    plat::Decimal valor_pessoa;
    plat::Decimal valor_pessoa_total;
    QDateTime data_atual;
    // --- the details -------------------------------------------------------------------------------
    QList<TLinhaVenda> linhas;
    QList<TOpcionalVenda> opcionais;
    QList<TAntecipadoVenda> antecipados;
};

// What LerVenda reads; the parts not asked stay as they were.
enum Partes : int {
    Cabecalho = 1,
    Linhas = 2,
    Opcionais = 4,
    Antecipados = 8,
    Tudo = Cabecalho | Linhas | Opcionais | Antecipados,
};

// Reads the sale of the company, one query per part asked, the advance payments within the header's
// when both are asked. The header comes as the closing screens
// show it (the counts, the total and the first waiter from its active lines, the customer's CPF and
// name when the sale has none of its own); false, with nothing changed, when the sale has no active
// line. The header leaves the closing's own figures alone: the discount, the cover prices, the
// service charge, the payments and the flags stay as they were.
bool LerVenda(TVenda& v, int emp, int id_venda, int partes = Tudo, plat::Conexao* conexao = nullptr);

// Sets whether the service charge and the cover are charged, and their figures: the charge by its
// rule on the sale's total, the cover at the prices given.
void DefinirTaxaECouvert(TVenda& v, bool taxa_servico, bool couvert, const plat::Decimal& preco_homem,
                         const plat::Decimal& preco_mulher);

// The closing screens' figures from the header: the cover, the total (items + cover + charge −
// discount), the value per person with and without the advance payments.
void CalcularTotais(TVenda& v);

// What the sale still lacks once its advance payments are in.
plat::Decimal ValorPendente(const TVenda& v);

// The figures the map's pane and the item window show for a sale: with the charge shown added, the
// charge and the amount to pay with it; otherwise no charge.
struct TTotaisTela {
    plat::Decimal servico;
    plat::Decimal total;
    plat::Decimal a_pagar;
    plat::Decimal antecipado;
    int pessoas = 0;
};
TTotaisTela TotaisTela(const TVenda* v);

// The amount a map cell shows: with the charge shown added, the sale plus its charge.
plat::Decimal ValorCelula(const TVenda& v);

}  // namespace venda
