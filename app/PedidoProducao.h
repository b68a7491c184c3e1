#pragma once
// Production orders: the items waiters and counter staff send to the counter, kitchen, bar, hall and
// area printers. One order per sale and printer code, printed as tag-markup text on the role's POS
// printer or as a report on the role's printer queue, and the items marked printed afterwards.
//
// The order text and the report are built from plain data here (TPedidoProducao), so they can be
// checked without a database; DespacharPedidosProducao is the whole run of one terminal.
#include <Decimal.h>
#include <Relatorio.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TVOZaPosPrinter;

namespace plat {
class Conexao;
}

// ---- Printer roles ----

struct TPapelProducao {
    int codigo = 0;           // vendaitem.ite_013
    QString papel;            // "BALCAO", "COZINHA" ... (also names CONF/IMP_<papel>.xml)
    QString chaveImpressora;  // the setting with the role's printer queue name
    QString chaveModo;        // the setting with the role's mode; empty: always the POS printer
};

// The role of a printer code 1 to 5; nullptr for any other code.
const TPapelProducao* PapelProducao(int codigo);

// ---- The order ----

struct TIngredienteProducao {
    QString descricao;
    plat::Decimal quantidade;  // per unit of the product
    QString unidade;           // the unit's symbol
};

struct TItemProducao {
    int item = 0;                  // ite_001
    int codigoImpressora = 0;      // ite_013
    int codigoProduto = 0;         // mat_001
    QString codigoProduto1;        // mat_004
    QString produto;               // description, with " (" + size label + ")" for items sold by size
    QString observacao;            // ite_006
    QString garcom;                // "GARÇOM: " + the waiter's name, or empty
    int itemFracionado = 0;        // split group; 0 for a whole item
    QString quantidade;            // as printed (QuantidadePedidoProducao)
    QList<TIngredienteProducao> ingredientes;
    QStringList observacoes;       // "OBS.: " + note, "OPC.: " + add-on
};

struct TClienteProducao {
    QString nome;      // cli_002
    QString endereco;  // cep_004
    QString bairro;    // cep_003
};

struct TPedidoProducao {
    int idVenda = 0;
    QString tipoVenda;        // ven_024
    QString mesaDelivery;     // the table's name, "DELIVERY", "COMANDA " + tab, or "VENDA"
    QString nroVenda;         // ven_029 as text
    QString nomeMesa;         // ven_027
    bool taxaEntrega = false;
    QDateTime agendamento;    // a delivery's scheduled moment; null when none
    std::optional<TClienteProducao> cliente;
    QList<TItemProducao> itens;
};

struct TFormatoPedidoProducao {
    int colunas = 0;              // COLUNAS of the role's printer file
    bool expandido = false;       // "<e>" ... "</e>" around the lines, 24 columns
    bool enderecoCliente = false; // the customer's address lines
    QString dataHora;             // "dd/MM/yyyy HH:mm"
    int largura() const { return expandido ? 24 : colunas; }
};

// The quantity column: for a split item "1/2", "1/3" or "1/4" when the quantity rounded to three
// places is that fraction; otherwise the quantity with three places and a decimal comma. The quantity
// is the one still to print, or the quantity sold when that is 0 or unknown.
QString QuantidadePedidoProducao(int itemFracionado, const std::optional<plat::Decimal>& quantidadeImpressao,
                                 const plat::Decimal& quantidadeVendida);

// The tag-markup text of the order for the role's POS printer; every line ends with CR LF.
QString TextoPedidoProducao(const TPedidoProducao& pedido, const TFormatoPedidoProducao& formato);

// The same order as a report for a printer queue (roll paper); its variable sDataHora is the date.
plat::TRelatorio RelatorioPedidoProducao(const TPedidoProducao& pedido, const TFormatoPedidoProducao& formato);

// Reads an order of a sale from the database: the items given by number, in item order, with the
// product's ingredients when asked, the notes and add-ons, and the sale's customer.
TPedidoProducao LerPedidoProducao(plat::Conexao& conexao, int empresa, int idVenda, const QList<int>& itens,
                                  bool ingredientes);
// Fills the ingredients of every item of an order (the recipe rows of its product).
void LerIngredientesProducao(plat::Conexao& conexao, int empresa, TPedidoProducao& pedido);

// ---- The run ----

// What one run uses of its terminal; the main window fills it with its own services.
struct TTerminalProducao {
    plat::Conexao* conexao = nullptr;
    int empresa = 0;
    QString terminal;       // this computer's name (items entered here, option 2; the claims it records)
    QString arquivoConfig;  // the terminal's settings file
    // The orders this terminal printed and has not yet marked printed, kept so that its next run marks
    // them instead of printing them again when the run ended (an error, the program closed) between the
    // two. Also the lock of one run at a time per program folder.
    QString arquivoDiario;
    // The role's POS printer file (CONF/IMP_<papel>.xml).
    std::function<QString(const QString& papel)> arquivoImpressora;
    // Sets up and activates the role's POS printer; nullptr when it could not, after its own message.
    std::function<TVOZaPosPrinter*(const QString& papel)> prepararImpressora;
    // Prints one copy of a report on the named printer queue; throws on failure.
    std::function<void(const plat::TRelatorio& relatorio, const QString& impressora)> imprimirRelatorio;
    std::function<QDateTime()> agora;  // the terminal's clock; the current time when empty
    // Runs once the orders are claimed, before anything is printed (tests run another terminal here).
    std::function<void()> aposReservar;
};

// One run: nOpcao 1 prints the items sent from every terminal, 2 only those entered on this one. A run
// that finds another terminal (or another program of this folder) claiming orders does nothing: the
// other takes them. Each run first takes back the claims whose terminal's session has ended, whichever
// terminal made them, and those its own session left unsettled. Database errors end the run; the
// orders claimed and not printed are taken back by the next run of this session, or of any terminal
// once this session has ended. An order printed and not marked (the marking failed) is marked by the
// next run of this session before anything else, even when another terminal is claiming.
void DespacharPedidosProducao(const TTerminalProducao& terminal, int nOpcao);

// ---- Orders nobody prints ----

// How long orders may wait with no run of the kitchen-order job that could print them before the order
// screens say so: three of the job's 15 s ticks, so that one late tick says nothing.
constexpr int kSegundosPedidosSemImpressao = 45;

// Whether orders of the company wait to be printed (sent or claimed, live, of a dispatched sale, for a
// production printer) that no terminal had the chance to print in kSegundosPedidosSemImpressao: in
// that time no terminal printing every terminal's orders ran its job, nor the terminal that entered
// the order, printing its own. By the server's clock, which every terminal's runs are written in.
bool PedidosProducaoSemImpressao(plat::Conexao& conexao, int empresa);
// What the order screens show then.
QString MensagemPedidosSemImpressao();

// The first set-up's terminal prints the kitchen orders: CKIMPRIMEPEDIDOSCOZINHA on in its settings
// file, unless the file already holds a choice (the settings form's or an earlier set-up's). True when
// it was turned on here.
bool LigarImpressaoPedidosCozinha(const QString& arquivoConfig);

// For a terminal about to close its connection, whose claims go with its session: marks the orders it
// printed and did not mark, so that no other terminal takes their claims back and prints them again.
// Only the orders of the claims file whose claims this session holds; nothing while a run of this
// program folder is at work.
void MarcarPedidosImpressos(plat::Conexao& conexao, const QString& arquivoDiario);
