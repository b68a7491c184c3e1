#pragma once
// The road of a delivery order or pre-order without its widgets, shared by the desk, the order editor
// and its item pane: the desk's list and counters, the customer search, the caller identification's
// reading, the order row (key and numbers, the fee, saving, cancelling an edit, deleting), the item
// writes and the dispatch. Every action that writes more than one row is one transaction that first
// holds the order row; nothing here asks anything.
#include "ItemFracionado.h"

#include <Decimal.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace plat {
class Conexao;
}

namespace delivery {

// The message of an order another terminal moved on meanwhile.
QString MensagemSituacaoAlterada();
// The message of an item write on an order that is no longer open.
QString MensagemVendaNaoAberta();

// ---------------------------------------------------------------------------------------------------
// The desk's list

// The list states of the radio group rgFiltroVendas.
enum class Estado { EmProcesso = 0, EmTransito = 1, EmAgendamento = 2 };

struct TLinhaDelivery {
    int id_venda = 0;
    int nro_venda = 0;
    QString nome_cliente;
    QDateTime data_hora;
    QString tipo_venda;
    std::optional<int> minutos;
    std::optional<int> minutos_saida;
    QString minutos_desc, minutos_saida_desc;
    int sit_001 = 0;
    QString nome_entregador;
    QDateTime data_saida;
    QString retirada_balcao;  // "SIM" when picked up at the counter
    plat::Decimal valor_venda;
    QString telefone1, telefone2, celular1, celular2, celular3;
    plat::Decimal troco;
    QDate data_agendamento;
    QTime hora_agendamento;
    QString observacao;
    QString cep_003;
};

// The open orders of the company in a state, ordered by schedule, then number. Only open orders
// (6, 8, 19) are read, so the list costs the same after years of concluded ones.
QList<TLinhaDelivery> ListarVendas(int emp, Estado estado, plat::Conexao* conexao = nullptr);
// The list's statement (parameter :id_empresa) and the counters' (parameter :emp).
QString SqlListaVendas(Estado estado);
QString SqlContadores();

struct TContadores {
    int em_processo = 0;    // type D, status 8
    int em_transito = 0;    // type D, status 6
    int em_agendamento = 0; // type E, status 19
};
TContadores Contadores(int emp, plat::Conexao* conexao = nullptr);

// The row's background: the pale zebra, or by waiting time, or blue for a counter pick-up.
enum class Cor { Zebra, Verde, Amarelo, Vermelho, Azul };
Cor CorDaLinha(const QString& retirada_balcao, const std::optional<int>& minutos);
// The RGB of each background (the main window's shared grid styles).
unsigned CorRgb(Cor cor);

// The free-text narrowing: the name in upper case or a telephone holds the typed text (a literal).
bool CombinaFiltro(const TLinhaDelivery& l, const QString& texto);

// ---------------------------------------------------------------------------------------------------
// Customers

struct TClienteBusca {
    int cli_001 = 0;
    int emp_001 = 0;
    QString nome, telefone1, telefone2, celular1, celular2, celular3;
    QString endereco, endereco_numero, complemento, bairro, cidade, cep;
    plat::Decimal credito_cliente;
    int status = 0;
    QString obs_bloqueio;
};

// Active (4) or blocked (5) customers of the company, by name. "T" searches the telephones (their
// punctuation removed, the typed text as given), any other kind the name.
QList<TClienteBusca> BuscarClientes(int emp, const QString& tipo, const QString& filtro, plat::Conexao* conexao = nullptr);

// The customer panel of the editor.
struct TClienteDelivery {
    int cli_001 = 0;
    QString nome, telefone1, telefone2, celular1, celular2, celular3;
    QString endereco, endereco_numero, endereco_complemento, bairro, cidade, cep, endereco_referencia;
    int pontos_atuais = 0;
    int nro_vendas = 0;
    plat::Decimal taxa_delivery;  // the district's fee, else the company's default, else 0
    QString cli_004;
    int sit_001 = 0;
    QString obs_bloqueio;
};
std::optional<TClienteDelivery> LerCliente(int emp, int id_cliente, plat::Conexao* conexao = nullptr);

// ---------------------------------------------------------------------------------------------------
// Caller identification

// The serial settings of the caller-identification device.
struct TConfigPortaChamada {
    QString porta;
    int baud = 9600;
    int bits = 8;
    int stop = 0;        // 0: 1 bit, 1: 1.5 bits, 2: 2 bits
    QChar paridade = QLatin1Char('N');
    bool softflow = false;
    bool hardflow = false;
    bool custom = false;  // the port's own lines all off: no DTR, no RTS

    // From the terminal's settings; an unknown baud rate, parity or flow-control name throws
    // plat::Erro with its text (empty names are the plain choices: 9600, none).
    static TConfigPortaChamada Ler(const QString& arquivo);
    // The same rules on the texts as the settings form shows them: port, baud ("9600"), data bits
    // ("5" ... "8"), stop bits ("1", "1.5", "2"), parity ("None", "Odd", "Even", "Mark", "Space") and
    // flow control ("None", "Hardware", "Software", "Custom").
    static TConfigPortaChamada DeTextos(const QString& porta, const QString& baud, const QString& bits,
                                        const QString& stop, const QString& paridade, const QString& fluxo);
};

// Collects what the device sends until the number ends: a capital "E", a CR or LF, or the quiet
// that follows a call. A number sent in two pieces is read as one.
class TColetorChamada {
public:
    // The ends of the collections the bytes complete, in order (a collection is the text read, the
    // "E" included, trimmed); blank ones are no call and are left out.
    QList<QString> Receber(const QByteArray& bytes);
    // The quiet after a call: what is pending, when not blank.
    std::optional<QString> Silencio();
    bool pendente() const { return !m_buffer.isEmpty(); }

    static constexpr int SilencioMs = 300;

private:
    QByteArray m_buffer;
};

// The number of a collection: the text before the first capital "E", from the third character when
// the area code is dropped; empty without an "E" (a private number).
QString NumeroDaChamada(const QString& coletado, bool ignora_ddd);
QString NumeroPrivado();

// ---------------------------------------------------------------------------------------------------
// The order row

// The order as the editor holds it (qrVenda).
struct TVendaDelivery {
    int ven_001 = 0;
    int emp_001 = 0;
    int nro_venda = 0;
    int id_cliente = 0;
    QDateTime data_cadastro;
    QString tipo_venda;
    int venda_orcamento = 0;
    plat::Decimal desconto, acrescimo, total_venda;
    int sit_001 = 0;
    QString status_desc;
    int usu_001_1 = 0;
    int id_caixa_abertura = 0;
    QString cpf_cliente;
    QString observacao;
    bool b_taxa_entrega = true;
    QString terminal_abertura;
    QDate data_agendamento;
    QTime hora_agendamento;
    plat::Decimal total_itens;
};
std::optional<TVendaDelivery> LerVenda(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// Starts an order (status 0) for the customer: key and number drawn under the company's sale-key lock
// in the transaction that inserts the row. The number is the key, or with `numero_por_caixa` the
// register's largest delivery number + 1. The fee is the customer's district fee, else the company's
// default, else 0; the CPF the customer's document.
int NovaVenda(int emp, int id_cliente, const QString& tipo_venda, bool numero_por_caixa, int id_caixa, int id_usuario,
              const QString& terminal, plat::Conexao* conexao = nullptr);

enum class TResultado { Gravado, SituacaoAlterada };

// Stores the editor's changes: only the columns that differ from `lida` (as the editor read it), under
// the row lock; the status moves from 0 to 8, or 19 with a schedule. An order no longer 0, 8 or 19 is
// refused. The total is taken again from the stored items. Without `abrir` a new order stays 0 (its
// payment is being registered).
TResultado SalvarVenda(const TVendaDelivery& lida, const TVendaDelivery& atual, bool abrir = true,
                       plat::Conexao* conexao = nullptr);

// The items and add-ons an edit started with, and what the edit did to them.
struct TInstantaneo {
    int emp = 0;
    int id_venda = 0;
    QList<QVariantMap> itens;       // every column of the order's vendaitem rows
    QList<QVariantMap> opcionais;   // every column of its vendaitemopcional rows
    QSet<int> inseridos;            // item numbers this editor inserted
    QSet<int> alterados;            // snapshot items this editor changed or cancelled
    bool opcionais_alterados = false;  // the add-on dialog rewrote the order's add-ons
};
TInstantaneo TirarInstantaneo(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// Undoes an edit in one transaction: the rows the editor inserted go with their add-ons; the rows it
// changed or cancelled get back the columns it may have changed (quantity, prices, discount, note,
// status, cancellation), and add-ons it rewrote come back once. Other terminals' items and print flags
// stay as they are.
void DesfazerEdicao(const TInstantaneo& s, plat::Conexao* conexao = nullptr);

// A new order's cancel: its items, their add-ons, its registered payments and its row, in one
// transaction, while it is still 0.
void DescartarVendaNova(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// Deletes an order only when it has no item, payment or closing; false otherwise (nothing deleted).
bool ExcluirVenda(int emp, int id_venda, plat::Conexao* conexao = nullptr);
// The inactivation that follows a refused delete.
void InativarVendaDelivery(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// ---------------------------------------------------------------------------------------------------
// Items

struct TItemDelivery {
    int id_material = 0;
    plat::Decimal quantidade;
    plat::Decimal valor_unit;
    QString observacao;
    int cod_impressora = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    int id_categoria = 0;
    bool b_70pc_valor_unit = false;
};

enum class TResultadoItem { Gravado, VendaNaoAberta };

// One item under the order-row lock: the number is the order's largest + 1, a delivery promotion of
// the product or its category gives the discount; the total follows. nro_item receives its number.
TResultadoItem InserirItem(int emp, int id_venda, const TItemDelivery& item, int* nro_item = nullptr,
                           plat::Conexao* conexao = nullptr);
// Every part of a split item in one transaction: numbers after the largest, one new group.
TResultadoItem InserirFracionado(int emp, int id_venda, const QList<TItemFracionado>& partes,
                                 QList<int>* numeros = nullptr, plat::Conexao* conexao = nullptr);
// Cancels the item, or every part of its split group; returns the item numbers cancelled.
QList<int> CancelarItem(int emp, int id_venda, int nro_item, int id_usuario, plat::Conexao* conexao = nullptr);

// The customer's previous orders.
struct ItemVenda {
    int id_venda = 0;
    int item_venda = 0;
    int item_fracionado = 0;
    bool possui_opcional = false;
};

struct TItemAnterior {
    int ordem_item = 0;
    QString desc_venda;
    int id_venda = 0;
    int nro_venda = 0;
    QDateTime data_venda;
    int nro_item = 0;
    QString nome_cliente;
    plat::Decimal qtdevenda, vlrvenda, acrescimo, desconto, valor_total;
    QString descricao_item, observacao, desc_tamanho;
    int id_material = 0;
    int item_fracionado = 0;
    bool possui_opcional = false;
};
// Every live item of the customer's delivery orders of the company but the current one, newest first.
QList<TItemAnterior> ItensVendasAnteriores(int emp, int id_cliente, int id_venda_atual, plat::Conexao* conexao = nullptr);

// Copies the ticked items into the order at today's prices, in one transaction: split parts first
// (each source group a new group, F, F + 1, …), then the simple items, with their notes, sizes and
// add-ons. Returns the new item numbers.
TResultadoItem CopiarItensAnteriores(int emp, int id_venda, const QList<ItemVenda>& simples,
                                     const QList<ItemVenda>& fracionados, QList<int>* numeros = nullptr,
                                     plat::Conexao* conexao = nullptr);

// The order discount (given at the closing) kept in proportion when the items change: the share it
// had of items + fee before the change, applied to items + fee after it, in cents. With nothing to
// share before, the amount stays; it never exceeds what it discounts, nor goes below 0.
plat::Decimal DescontoProporcional(const plat::Decimal& desconto, const plat::Decimal& base_anterior,
                                   const plat::Decimal& base_nova);

// ven_009 := fee + live items − discount.
void AtualizaTotalVenda(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// ---------------------------------------------------------------------------------------------------
// Dispatch

// Puts the order in transit with the courier and the departure time, only from 6, 8 or 19; false when
// no row changed (concluded or cancelled meanwhile).
bool Despachar(int emp, int id_venda, int id_entregador, plat::Conexao* conexao = nullptr);

}  // namespace delivery

namespace delivery {

// The delivery ticket of an order (the delivery closing screen's printout), with or without the
// courier, in that many copies.
using ImpressaoRecibo = std::function<void(QWidget* owner, int id_venda, bool com_entregador, int numero_vias)>;
// Installs the printout; returns the previous one. Without one the desk and the dispatch print nothing.
ImpressaoRecibo DefinirImpressaoRecibo(ImpressaoRecibo impressao);
const ImpressaoRecibo& ImpressaoReciboInstalada();

}  // namespace delivery
