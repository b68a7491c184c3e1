#pragma once
// The split-item composer: two to four parts chosen by product code, each taking the same share of
// the item, with the item's price apportioned over them by the caller's rules. Nothing is written
// here: confirmed (Tag 1), the caller reads cdsItens from the first part to the last and writes one
// sale line per part under one group number.
#include "ItemFracionado.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace apoio {
class TTeclasJanela;
}

// The product read by its code, ready to become a part.
struct TBuscaItem {
    enum class Estado { Fechado, Navegando, Editando };
    Estado estado = Estado::Fechado;
    bool vazio = true;  // open without a row

    int id_material = 0;
    QString descricao;
    QString descricao_old;
    // The company's bare size captions.
    QString descricao_p;
    QString descricao_m;
    QString descricao_g;
    QString descricao_gg;
    QString descricao_extra;
    QString tamanho_padrao;
    bool b_venda_tamanho = false;
    std::optional<plat::Decimal> valor_tam_p;
    std::optional<plat::Decimal> valor_tam_m;
    std::optional<plat::Decimal> valor_tam_g;
    std::optional<plat::Decimal> valor_tam_gg;
    std::optional<plat::Decimal> valor_tam_extra;
    QString unidade;
    std::optional<plat::Decimal> valor_unit;
    QString cod_ref;
    plat::Decimal quantidade;
    int cod_impressora = 0;
    int cat_001 = 0;

    bool aberta() const { return estado != Estado::Fechado; }
    bool emEdicao() const { return estado == Estado::Editando; }
    void fechar() { *this = TBuscaItem(); }
};

class TfrmVendaItemFracionado : public TfrmModelo {
    Q_OBJECT
public:
    // habilita_valor_unitario enables the unit-price field; b_item_maior_valor makes the item cost as
    // much as its most expensive part; b_70pc_categoria_diferente turns on the 70 percent rule for
    // parts of different categories.
    TfrmVendaItemFracionado(QWidget* sender, bool habilita_valor_unitario, bool b_item_maior_valor,
                            bool b_70pc_categoria_diferente);
    ~TfrmVendaItemFracionado() override;

    // The product by exact code in the company, available for sale, with its unit and the company's
    // size captions.
    static QString SqlBuscaItem();
    // The product search and its fixed filter (the company bound as :id_empresa).
    static QString SqlBuscaProduto();
    static QString FiltroBuscaProduto();

    bool b_item_maior_valor = false;
    bool b_70pc_categoria_diferente = false;
    // The item's size, shared by all parts; empty until a sized product is added.
    QString tamanho;
    QString tamanho_desc;
    // Guards the apportionment against re-entry: true except while it runs.
    bool flag_rateio = true;
    // The parts, in order.
    QList<TItemFracionado> cdsItens;
    TBuscaItem qrBuscaItem;

    QLabel* lbProduto;
    QLineEdit* edCodProduto;
    QToolButton* btBuscaProduto;
    QLabel* lbDescricaoProduto;
    QLabel* lbValor;
    QLineEdit* edValor;
    QPushButton* btInserir;
    QTableWidget* grdItens;
    QLabel* lbObservacao;
    QPlainTextEdit* mmObservacao;
    QLabel* lbTituloValorItem;
    QLabel* lbValorItem;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;

    // The current part (-1 when there is none).
    int ItemAtual() const { return m_atual; }
    void DefinirItemAtual(int linha);
    // The item's price as last apportioned.
    plat::Decimal ValorItem() const { return m_valorItem; }

    // Leaving the code field with text: reads the product, asks its size when it is sold by size and
    // the item has none yet. A code not found shows its message and aborts.
    void edCodProdutoExit();
    void BuscaItem();
    // F2 or the field's button: the product search, then the lookup of the code field.
    void BuscaProduto();
    // The add button: the read product becomes the next part.
    void btInserirClick();
    // The row's delete button: removes the current part.
    void ExcluirItem();
    void rateiaValores();
    void valida70pc();
    void btConfirmarClick();
    void btCancelarClick();

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    [[noreturn]] void recusar(const QString& texto, QWidget* foco);
    void focar(QWidget* w);
    void aplicarTamanho(const QString& codigo);
    void fecharBusca();
    void atualizarBusca();
    void atualizarGrade();
    void carregarObservacao();

    int m_atual = -1;
    plat::Decimal m_valorItem;
    // The size of the product being read; it becomes the item's only when the part is added, so a
    // refused part leaves the item without a size.
    QString m_tamanhoBusca;
    QString m_tamanhoDescBusca;
    bool m_buscando = false;
    bool m_carregandoObservacao = false;
    apoio::TTeclasJanela* m_teclas = nullptr;
};
