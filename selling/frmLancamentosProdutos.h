#pragma once
// The item-entry window of a table or tab sale, opened modally by the map on its current cell. It has
// no sale of its own: every sale value comes from the map's current row. A product found by the lookup
// is inserted into the sale at once (direct mode). The waiter's working list (temporary mode), sending
// orders to production and the item actions are not written yet: their keys and buttons do nothing.
#include "BuscaProduto.h"

#include <Decimal.h>
#include <Modal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QTableView;
class QStandardItemModel;
class TfrmControleMesa;

namespace plat {
class Conexao;
}

namespace lancamento {

// One product to put into a sale, as the lookup found it.
struct TNovoItem {
    int emp = 0;
    int id_venda = 0;
    int id_material = 0;
    plat::Decimal quantidade;
    plat::Decimal valor_unit;
    plat::Decimal valor_total;  // quantidade × valor_unit, or the promotion's total
    plat::Decimal desconto;     // 0, or the promotion's discount
    QString observacao;
    int id_garcom = 0;          // the sale's opener in direct mode
    int cod_impressora = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    bool b_70pc_valor_unit = false;
    QString computador;
};

enum class TResultado {
    Inserido,      // a new line
    Agrupado,      // added onto an equal line
    VendaFechada,  // the sale is no longer open: nothing written
};
struct TGravacao {
    TResultado resultado = TResultado::VendaFechada;
    int nro_item = 0;  // the line written or grouped onto
};

// Writes the item into the sale in one transaction (joined with the caller's) that first holds the sale
// row, as every writer of a sale's lines does, so terminals adding to one sale take turns: the status
// is read again under the lock (not 8: nothing written), the item number is the sale's largest + 1,
// and the sale total is recomputed. With `agrupar`, an active line of the same product, unit price,
// size and no discount takes the quantity and the total as increments (an item with a discount is
// never grouped), and is marked to be printed again for the added quantity.
TGravacao GravarItemDireto(const TNovoItem& item, bool agrupar, plat::Conexao* conexao = nullptr);

// A line of the sale as the window lists it.
struct TItemLancamento {
    int nro_item = 0;
    int id_material = 0;
    QString descricao_item;  // with " (size name)" when sold by size
    QString desc_tamanho;
    plat::Decimal qtdevenda;
    plat::Decimal vlrvenda;
    plat::Decimal desconto;
    plat::Decimal acrescimo;
    plat::Decimal valor_total;
    QString observacao;
    int cod_status = 0;
    QString ite_008, ite_011, ite_012;
    int ite_013 = 0;
    int gar_001 = 0;
    QString nome_garcom;
    QString tamanho;
    bool b_venda_tamanho = false;
    plat::Decimal quantidade_impressao;
    bool b_70pc_valor_unit = false;
    QDateTime data_hora_lancamento;
};

// The sale's active lines in item order. The product's description and the company's size names are
// optional: a line whose product or size-names row is missing is listed all the same.
QList<TItemLancamento> CarregarItens(int emp, int id_venda, plat::Conexao* conexao = nullptr);

}  // namespace lancamento

class TfrmLancamentosProdutos : public plat::TDialogo {
    Q_OBJECT
public:
    // Works on the map's current cell; sets the mode the restart must select again. Refuses (message,
    // silent abort) as the map does: without either right or without an open cash register.
    TfrmLancamentosProdutos(TfrmControleMesa* mapa, const QString& tipo);
    ~TfrmLancamentosProdutos() override;

    // Esc: keeps the map's number for the restart, asks the map for one, and closes itself and the map.
    void Sair();

    // The insert button: the product found by the lookup goes into the sale.
    void AdvGlowButton5Click();
    // The code edit was left: the lookup runs on what was typed.
    void edCodProdutoExit();

    // The totals of the map's current row.
    void AtualizarTotais();
    // Reads the sale's lines again into the list.
    void CarregarItens();

    // The settings of the terminal this window uses, per sale type.
    void CarregaParametrosConfig();
    bool bTaxaAdicionalMesa = false;
    bool bTaxaAdicionalComanda = false;
    bool bAgruparItensIguaisMesa = false;
    bool bAgruparItensIguaisComanda = false;
    bool bExigeGarconLancarItemMesa = false;
    bool bExigeGarconLancarItemComanda = false;
    bool bExige70pcVlUnitMesa = false;
    bool bExige70pcVlUnitComanda = false;
    bool acesso_mesa_usuario = false;
    bool acesso_comanda_usuario = false;

    int id_usuario_retorno_garcom = 0;
    bool bInsereItem1 = false;
    bool bLancandoItens = false;
    int AKey = 0;

    // The sale type of the map's current row ("M" a table); empty when the map has no row.
    QString TipoVenda() const;
    // Whether the current sale type enters items on a waiter's working list.
    bool ModoTemporario() const;

    QLabel* Label16 = nullptr;  // the header: "Mesa n" / "Comanda n"
    QLabel* lbMesa = nullptr;   // the same label, by the name the map's tests know
    QLabel* lbValorTaxa = nullptr;
    QLabel* ldValorVenda = nullptr;
    QLabel* lbPagPendente1 = nullptr;
    QLabel* lbDescontoItem = nullptr;
    QLabel* ednro_pessoas = nullptr;
    QLabel* dbtPagAntecipado = nullptr;
    QLineEdit* edCodProduto = nullptr;
    QLineEdit* edQuantidade = nullptr;
    QLineEdit* edValorUnitario = nullptr;
    QLineEdit* edObservacao = nullptr;
    QLineEdit* edCodGarcom = nullptr;
    QLineEdit* edSenhaGarcom = nullptr;
    QTableView* cxGridVendaItem = nullptr;

    // The working list (active lines only) and the lookup it is fed by.
    QList<lancamento::TItemLancamento> cdsVendaItemLanc;
    std::unique_ptr<TBuscaProdutoLancamento> busca;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void montarTela();
    void mostrarItens();
    void limparEdicao();

    TfrmControleMesa* m_mapa;
    QStandardItemModel* m_modelo = nullptr;
};
