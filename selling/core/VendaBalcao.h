#pragma once
// The road of a counter sale without its widgets, shared by the keyboard counter, the touch counter
// and the PDV screens: the terminal's open sale, opening one (key and number), reading what was typed,
// writing items and the total, parking, resuming, leaving and the kitchen marking. The sale lives in
// the database from its first moment (status 0, this terminal's name), so a sale left open is found
// again at the next opening. Each action that writes more than one row is one transaction that first
// holds the sale row; nothing here asks anything.
#include "BuscaProduto.h"
#include "ItemFracionado.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QObject;
class TVOZaBAL;

namespace plat {
class Conexao;
}

namespace balcao {

// The terminal settings of the counter (CONF/CONFIGURACAO.XML); every default is false or 0.
struct TConfigBalcao {
    bool bExigeSenhaCancelamentoItem = false;
    bool bAlteraValorUnitarioItem = false;
    bool bPermiteDescontoItem = false;
    bool bSolicitaCliente = false;
    bool bUilizaPrecoPrazo = false;
    bool bFracionadoMaiorValor = false;
    bool bExigeSenhaCancelamentoVenda = false;
    bool bUtilizaGaveta = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool bExigeVendedor = false;
    bool bNumeroVendaPorCaixa = false;  // CKNUMEROVENDAPORCAIXADELIVERY
    buscaproduto::TRegraEtiqueta etiqueta;
    bool b_imprimir_cozinha = true;

    static TConfigBalcao Ler(const QString& arquivo);
};

// The sale row as the screen shows it (qrVenda).
struct TVenda {
    int id_venda = 0;  // ven_001
    int emp = 0;
    int id_cliente = 0;
    QDateTime data_cadastro;
    QString tipo_venda;
    int venda_orcamento = 0;
    plat::Decimal desconto, acrescimo, total_venda;
    int sit_001 = 0;
    int usu_001_1 = 0;
    QString status_desc;
    int id_caixa_abertura = 0;
    QString cpf_cliente;
    QString observacao;
    bool b_taxa_entrega = false;
    QString nome_cliente;  // the sale's, else the registered customer's
    QString terminal_abertura;
    int nro_venda = 0;
    int id_vendedor = 0;
    QString nome_vendedor;
    plat::Decimal total_itens;

    bool aberta() const { return sit_001 == 0; }
};

// The sale with its customer and seller names; none when it is gone.
std::optional<TVenda> LerVenda(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// The terminal's open sale (status 0) of the company, whatever its type: the newest one when there
// are several. 0 when none.
int VendaAbertaTerminal(int emp, const QString& terminal, plat::Conexao* conexao = nullptr);

// The next counter sale number. Per cash register: the register's largest counter number + 1; else
// the company's newest counter sale's number (empty as 0) + 1. Runs inside the caller's transaction,
// under the company's sale-key lock, so two terminals never draw one number.
int NovoNumeroVenda(plat::Conexao& conexao, int emp, bool por_caixa, int id_caixa);

// Opens a counter sale for the logged-in user on this terminal: key, number and insert in one
// transaction under the sale-key lock. Returns the new key.
int NovoRegistro(int id_vendedor, bool numero_por_caixa, plat::Conexao* conexao = nullptr);

// What a typed entry stands for.
struct TEntrada {
    enum class Tipo { Codigo, Etiqueta, Invalido };
    Tipo tipo = Tipo::Codigo;
    QString codigo;
    plat::Decimal quantidade{1};
};
// Quantity "*" code (the quantity in the Brazilian form), a weighed-item barcode, or a plain code. A
// quantity or a barcode part that does not read gives Invalido ("Informações inválidas!").
TEntrada ValidaInsercaoProduto(const QString& texto, const buscaproduto::TRegraEtiqueta& regra);
QString MensagemEntradaInvalida();

// The entry checks of an item, with their messages; empty when the value is good.
QString ValidarQuantidade(const std::optional<plat::Decimal>& quantidade);  // 0,001 to 999999
QString ValidarValorUnitario(const std::optional<plat::Decimal>& valor);     // above 0, up to 99999999

// One line to write.
struct TItem {
    int id_material = 0;
    plat::Decimal quantidade;
    plat::Decimal valor_unit;
    plat::Decimal valor_total;  // quantity × price, or a split part's share
    QString tamanho;
    bool b_venda_tamanho = false;
    QString observacao;
    int cod_impressora = 0;
    int id_categoria = 0;
    // The add-ons chosen for the line (opcional.id_opcional, in their order) and what they add to it
    // (quantity × their prices), already inside valor_total: a promotion discounts them with the price.
    QList<int> opcionais;
    plat::Decimal acrescimo;
};

// The line note column (vendaitem.ite_006).
constexpr int TamanhoObservacao = 200;

enum class TResultado { Gravado, VendaFechada };

// Inserts the item with its add-ons and writes the sale total, in one transaction that first holds
// the sale row: the item number is the sale's largest + 1 (cancelled lines keep theirs), a counter
// promotion of the product or its category gives the discount. VendaFechada, nothing written, when the
// sale is no longer open; an error leaves neither the line nor any of its add-ons. nro_item receives
// the line's number.
TResultado InsereVendaItem(int emp, int id_venda, const TItem& item, int* nro_item = nullptr,
                           plat::Conexao* conexao = nullptr);

// Every part of a split item under one new group number, and the total, in one transaction: the
// parts are numbered after the sale's largest item, each costs its share (the promotion is taken on
// it) and its note is cut to the column. An error leaves no part and the old total.
TResultado InsereItensFracionados(int emp, int id_venda, const QList<TItemFracionado>& partes,
                                  int* grupo = nullptr, plat::Conexao* conexao = nullptr);

// ven_009 := addition + the live lines' total − discount.
void AtualizaTotalVenda(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// Whether the sale has any line row, of any status.
bool PossuiItens(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// Parks an open sale (21). False when it was not open.
bool Estacionar(int emp, int id_venda, plat::Conexao* conexao = nullptr);
// Takes a parked sale back for this terminal in one statement (status 0, terminal_abertura). False
// when it is no longer parked: another cashier took it first.
bool Retomar(int emp, int id_venda, const QString& terminal, plat::Conexao* conexao = nullptr);
QString MensagemVendaNaoEmEspera();
// Deletes the sale when it never had a line; true when deleted.
bool ExcluirVendaVazia(int emp, int id_venda, plat::Conexao* conexao = nullptr);
// The sale's unprinted lines are marked for the kitchen job.
void MarcarCozinha(int emp, int id_venda, plat::Conexao* conexao = nullptr);
// The customer the customer dialog returned (0 = none).
void GravarCliente(int emp, int id_venda, int id_cliente, const QString& cpf, const QString& nome,
                   plat::Conexao* conexao = nullptr);

// The detail lines under each item: its note, then its add-ons.
struct TDetalheItem {
    int nro_item = 0;
    QString texto;  // "Observações: …" or "Opcional: …"
    std::optional<plat::Decimal> valor;
};
QList<TDetalheItem> CarregarDetalhes(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// The terminal's scale from the settings. A missing or non-numeric CBBALANCADATABITS or CBBALANCABAUD,
// or a value or model the scale refuses, shows a message naming the key and aborts silently. A screen
// that has defaults for the two (the PDV's 8 and 9600) gives them, and a missing key takes its default.
std::unique_ptr<TVOZaBAL> ConfigurarBalanca(const QString& arquivo, QObject* dono, const QString& padraoDados = {},
                                            const QString& padraoBaud = {});

}  // namespace balcao
