#pragma once
// The writing half and the reading half of the touch table and tab screen: its tile list, the
// enabled commands of a tile, and the posting of one order from the touch insertion dialog. Each
// write is one transaction that re-checks the sale under its lock; nobody is asked anything inside.
#include <Decimal.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace plat {
class Conexao;
}

namespace vendatouch {

// One line of an order, as the touch insertion dialog hands it in.
struct TItemInserido {
    int item = 0;
    int id_material = 0;
    QString descricao;
    plat::Decimal quantidade;
    plat::Decimal valor_unitario;
    plat::Decimal valor_acrescimo;
    plat::Decimal valor_total;
    QString cod_referencia;
    QString observacao;
    int cod_impressora = 0;
    bool b_venda_tamanho = false;
    QString tamanho;
    QString tamanho_descricao;
    int item_fracionado = 0;  // 0: a whole item
    int id_categoria = 0;
    plat::Decimal desconto;
    bool b_exige_70pc_valor_unit = false;
};

// One add-on of a line of the order.
struct TOpcionalInserido {
    int item = 0;
    QString descricao;
    int id_opcional = 0;
    plat::Decimal valor;
};

// One tile: a table of the company (free, reserved, or with its sale) or an open tab.
struct TTile {
    int nro_mesa = 0;
    QVariant id_mesa;     // null for a tab
    int id_venda = 0;     // 0 for a table without sale
    QString tipo_venda;   // "M" or "C"
    int status = 0;       // 4 free, 19 reserved, 8 open, 21 pre-closed, 15 closed waiting release
    int nro_venda = 0;
    QString nro_nome_mesa;
    QString obs_mesa;
    int id_garcom_abertura = 0;
    plat::Decimal valor_tx;
    plat::Decimal valor_venda;
    int nro_itens = 0;
    int nro_itens_cacelados = 0;
};

// qrVendaMesa: the company's active and reserved tables with their open, pre-closed or
// waiting-release sale, and its open tabs; by number, a table before a tab of the same number. The
// service charge is 10 % of ven_009, to the cent. Only the sales on the map are read: closed and
// released history is not touched.
QString SqlVendaMesa();
QList<TTile> LerTiles(int emp, plat::Conexao* conexao = nullptr);

// The enabled state of each command (by action name) for a tile's status and type; every command off
// without a tile. `itens`: the item list has rows.
QHash<QString, bool> AcoesHabilitadas(const TTile* tile, bool itens);

// The item list of the selected sale (qrVendaItem): its live lines in item order.
struct TItemTouch {
    int nro_item = 0;
    int ordem_item = 0;
    int id_material = 0;
    QString cod_produto;
    QString descricao_item;  // with " (size name)" when sold by size and the company names the size
    QString tamanho;
    plat::Decimal qtdevenda;
    plat::Decimal vlrvenda;
    plat::Decimal valor_total;
    plat::Decimal desconto;
    QString observacao;
};
QList<TItemTouch> LerItens(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// The longest note a sale line keeps (vendaitem.ite_006).
constexpr int TamanhoObservacaoItem = 200;

struct TPostagem {
    int emp = 0;
    int id_venda = 0;
    int id_garcom = 0;
    bool agrupar = false;
    QString computador;
    QList<TItemInserido> itens;  // in `item` order
    QList<TOpcionalInserido> opcionais;
    // The tab desk adds to a tab whose bill was printed too (21), and its lines keep the 70 % mark of
    // their entry with an addition of 0.
    bool aceitaPrefechada = false;
    bool marcar70pc = false;
};
struct TResultadoPostagem {
    bool postado = false;  // false: the sale is no longer open, nothing written
    int numero_pedido = 0;
    QList<int> linhas;     // the sale line each entered line went to, in order
};
// One transaction under the sale's row lock, which is the lock of its item numbers: the sale must
// still be open (8, or 21 when the posting accepts it); the line, order and split numbers are read
// under it; a whole line without add-ons and without discount is added onto an equal live whole line
// without add-ons that was there before the order (when one still is), otherwise inserted with its
// add-ons; the sale's totals are recomputed. Production printing is the caller's, after this returns.
TResultadoPostagem PostarItens(const TPostagem& postagem, plat::Conexao* conexao = nullptr);

}  // namespace vendatouch
