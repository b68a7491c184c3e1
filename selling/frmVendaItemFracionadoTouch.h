#pragma once
// The touch split-item composer: two to four products from category and product tiles (or by code),
// each a part of 1/n of the item, priced by the caller's rules (the dearest part, the average, or 70 %
// of each part's own price when the parts are of different categories), with add-ons for the whole
// item and a note per part. Nothing is written here: confirmed (Tag 1), the caller reads cdsItens in
// order, the marked add-ons and SomaOpcionais.
#include "CatalogoTouch.h"
#include "ItemFracionado.h"

#include <Decimal.h>
#include <Modal.h>

#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TPainelTouch;

class TfrmVendaItemFracionadoTouch : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmVendaItemFracionadoTouch(QWidget* sender, bool b_item_maior_valor, bool b_70pc_categoria_diferente);
    ~TfrmVendaItemFracionadoTouch() override;

    bool b_item_maior_valor = false;
    bool b_70pc_categoria_diferente = false;
    QString tamanho;       // the item's size, shared by every part
    QString tamanho_desc;  // that size's name
    bool flag_rateio = true;

    QList<TItemFracionado> cdsItens;
    QList<catalogotouch::TCategoria> qrCategoria;
    int iCategoriaAtual = -1;
    std::optional<QList<catalogotouch::TProduto>> qrBuscaItem;
    int iProdutoAtual = -1;
    struct TOpcionalMarcavel {
        TOpcional opcional;
        bool flag_selecionado = false;
    };
    QList<TOpcionalMarcavel> cdsOpcional;

    // The sum of the marked add-ons (shown as "Complementos: R$ …"), and those add-ons.
    plat::Decimal SomaOpcionais() const;
    QList<TOpcional> OpcionaisMarcados() const;
    // The item's value as last priced (without the add-ons).
    plat::Decimal ValorItem() const { return m_valorItem; }

    // Every run starts again from each part's own price (valor_unit_ref), so a removal leaves the
    // prices of the parts that are left; the 70 % rule is applied inside it while the parts are of
    // different categories. Shares are in cents, the last part taking the difference.
    void rateiaValores();
    void valida70pc();

    void SelecionarCategoria(int linha);
    void SelecionarProduto(int linha);
    void btBuscarClick();
    void btAdicionarClick();
    void ExcluirItem(int linha);
    void TocarOpcional(int linha);
    void btConfirmarClick();
    void btCancelarClick();
    // The keyboard: a key's caption ("A", "7", "Ç", ",", "⬅ BACKSPACE", "ENTER", "LIMPAR") typed into the
    // focused field as a key carrying its text.
    void Teclar(const QString& legenda);

    QLineEdit* edCodigo = nullptr;
    QPlainTextEdit* mmObservacao = nullptr;
    QLabel* lbValorItem = nullptr;
    QLabel* lbComplementos = nullptr;
    QLabel* lbProdutosLocalizados = nullptr;
    QTableWidget* grdItens = nullptr;
    QPushButton* btConfirmar = nullptr;
    QList<TPainelTouch*> paineisCategoria;
    QList<TPainelTouch*> paineisProduto;
    QList<QPushButton*> paineisOpcional;

    void FormShow() override;

private:
    void montarTela();
    void abrirBuscaItem(const QString& filtro, const QString& parametro, const QVariant& valor);
    void mostrarPaineis();
    void mostrarItens();
    [[noreturn]] void recusar(const QString& texto, QWidget* foco = nullptr);

    QStringList m_sql;
    plat::Decimal m_valorItem;
};
