#pragma once
// The road of a PDV sale without its widgets. It follows the counter's (VendaBalcao.h: the sale lives
// in the database from its first moment, the terminal's open sale is continued) and differs where a
// shop's checkout does: the sale's number is its key, items carry no note, printer or terminal, the
// PDV's promotions apply, 13-character scale labels carry the quantity, and an authorised budget
// becomes a sale. Each action that writes more than one row is one transaction; nothing here asks
// anything, so the screen shows what these report once the transaction is over.
#include "VendaBalcao.h"

#include <Decimal.h>

#include <QString>
#include <optional>

namespace plat {
class Conexao;
}

namespace pdv {

// The terminal settings of the PDV; every default is false or 0.
struct TConfigPDV {
    bool bExigeSenhaCancelamentoItem = false;
    bool bExigeSenhaCancelamentoVenda = false;
    bool bAlteraValorUnitarioItem = false;
    bool bAlteraQuantidade = false;
    bool bPermiteDescontoItem = false;
    bool bSolicitaCliente = false;
    bool bUilizaPrecoPrazo = false;
    bool bUtilizaGaveta = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool bExigeVendedor = false;
    bool bPermiteAlterarQuantidadeBalanca = false;
    bool bPrecoCompoemCodigoBarra = false;
    buscaproduto::TRegraEtiqueta etiqueta;
    bool bNumeracaoVendaPorCaixa = false;

    static TConfigPDV Ler(const QString& arquivo);
};

// The sale as the PDV shows it: the counter's row with its budget, and the customer's CPF when the
// sale has none of its own.
struct TVendaPDV : balcao::TVenda {
    int id_orcamento = 0;
};
std::optional<TVendaPDV> LerVenda(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// A new sale: its customer, budget and seller (0 = none).
struct TNovaVenda {
    int id_cliente = 0;
    int id_orcamento = 0;
    int id_vendedor = 0;
    bool numero_por_caixa = false;  // CKNUMEROVENDAPORCAIXADELIVERY
};
struct TVendaAberta {
    int id_venda = 0;
    // The number shown and handed to the closing: the key, or with numbering per cash register the
    // register's largest PDV number + 1. Only the key is stored.
    int nro_venda = 0;
};
// Opens a PDV sale for the logged-in user on this terminal: key and insert in one transaction under
// the sale-key lock (joined with the caller's), the key also as its number; the customer's CPF and
// name come along.
TVendaAberta NovoRegistro(const TNovaVenda& nova, plat::Conexao* conexao = nullptr);

// One PDV line.
struct TItemPDV {
    int id_material = 0;
    int nro_item = 0;  // 0: the sale's largest + 1
    plat::Decimal quantidade;
    plat::Decimal valor_unit;
    plat::Decimal valor_total;
    QString tamanho;
    bool b_venda_tamanho = false;
    int id_categoria = 0;
    plat::Decimal valor_desconto;
};
// The entry checks of the line with their messages ("Quantidade inválida!", "Valor unitário
// inválido!"); empty when it can be written.
QString ValidarItem(const TItemPDV& item);
// Inserts the line and writes the sale total in one transaction that first holds the sale row; a PDV
// promotion of the product or its category replaces the discount and the total. VendaFechada, nothing
// written, when the sale is no longer open.
balcao::TResultado InsereVendaItem(int emp, int id_venda, const TItemPDV& item, plat::Conexao* conexao = nullptr);

// Whether the company has a scale product of that code or GTIN.
bool ProdutoBalanca(const QString& codigo, int emp, plat::Conexao* conexao = nullptr);

// A 13-character scale label with the quantity in it: the digit, the product code (characters 2 to
// 6), one character, the quantity in grams' places (8 to 12: 01500 is 1,5) and the check digit.
struct TEtiquetaPDV {
    enum class Tipo { Nenhuma, Etiqueta, Invalida };
    Tipo tipo = Tipo::Nenhuma;
    QString codigo;
    plat::Decimal quantidade;
};
// With the setting on, a 13-character text whose characters 2 to 6 are a scale product's code is a
// label; a quantity part that is not digits makes it Invalida ("Informações inválidas!"). Anything
// else is no label.
TEtiquetaPDV LerEtiqueta(const QString& texto, bool preco_compoem_codigo, int emp, plat::Conexao* conexao = nullptr);

// The budget import.
enum class TImportacao {
    Importado,    // the sale, its lines, discount and addition written, the budget used (7)
    SemItens,     // the budget had no line: it is marked used and no sale was opened
    JaUtilizado,  // another sale took it first, or it is no longer authorised: nothing written
    Invalido,     // a line failed the entry checks: nothing written (the message says which)
};
struct TResultadoImportacao {
    TImportacao situacao = TImportacao::JaUtilizado;
    TVendaAberta venda;
    QString mensagem;  // for Invalido
};
// One transaction: the budget is claimed first (authorised 11 to used 7), so two terminals never make
// two sales of it; then the sale is opened for the budget's customer (or `id_cliente_devolucao` when
// above 0) with the budget's user as the seller, and takes the budget's discount, addition and lines
// under their numbers. An error leaves neither the sale nor the claim.
TResultadoImportacao ImportarOrcamento(int emp, int id_orcamento, int id_cliente_devolucao, bool numero_por_caixa,
                                       plat::Conexao* conexao = nullptr);
QString MensagemOrcamentoUtilizado();

// The customer a recorded return passes on: an open sale without a customer takes it at once.
// True when written.
bool AtribuirClienteDevolucao(int emp, int id_venda, int id_cliente, plat::Conexao* conexao = nullptr);

// A telephone in the mask (99)90000-0000: 10 or 11 digits take it, anything else stays as it is.
QString FormatarTelefone(const QString& telefone);
// The caption of the screen: the main window's caption starting with KESTRUNOVA gives the company's
// reseller line (name, telephones, site) or, without a name, the maker's support line; any other
// stays "KESTRUNOVA".
QString LegendaTela(const QString& legenda_principal, int emp, plat::Conexao* conexao = nullptr);

}  // namespace pdv
