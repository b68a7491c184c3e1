#pragma once
// The manual stock movement ("Movimento de Estoque"): entries and exits of several items at once,
// with supplier, sector, cost, sale price and margin, posted as one batch; afterwards the payables of
// the goods received can be typed in. Opened free, or on one product or ingredient, which posts one
// batch and closes.
#include "MovimentoManual.h"

#include <frmModelo.h>

#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TEdicaoNumero;

class TfrmMovimentoEstoque : public TfrmModelo {
    Q_OBJECT
public:
    // tipo "M" (product) or "C" (ingredient); id_prod 0 opens free. Without b_alteracao_estoque, or
    // with a preset item that does not exist, the form is not created (silent abort after the message).
    TfrmMovimentoEstoque(QWidget* sender, int id_prod, const QString& tipo);

    QRadioButton* rbEntrada = nullptr;
    QRadioButton* rbSaida = nullptr;
    QComboBox* cbTipoItem = nullptr;  // hidden: "PRODUTO" / "MATÉRIA PRIMA"
    QLineEdit* edCodigo = nullptr;
    QPushButton* btBuscaProduto = nullptr;
    QAction* acInserirItem = nullptr;  // "Inserir item [F2]": the product search
    QLabel* lbProduto = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QLineEdit* edSetor = nullptr;
    QPushButton* btBuscaSetor = nullptr;
    QLabel* lbSetor = nullptr;
    QDateEdit* edData = nullptr;
    TEdicaoNumero* edQuantidade = nullptr;
    TEdicaoNumero* edCusto = nullptr;
    TEdicaoNumero* edVenda = nullptr;
    TEdicaoNumero* edMargem = nullptr;
    QLineEdit* edObservacao = nullptr;
    QCheckBox* ckComposicao = nullptr;
    QPushButton* btIncluir = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btNfeEntrada = nullptr;
    QTableWidget* grItens = nullptr;
    QLabel* lbRodape = nullptr;

    // The pending rows.
    QList<estoque::TItemMovimento> cdEntradaItens;

    int id_produto = 0;
    int id_fornecedor = 0;
    int id_setor = 0;
    QString nomeproduto;
    QString tipo_item_mov;
    bool movimento_unico = false;

    // The field checks, run on leaving each field.
    void VerificarProduto();
    void VerificarFornecedor();
    void VerificarSetor();
    // The link between cost, price and margin: 'C', 'P' or 'M' was typed.
    void ValorAlterado(char campo);

    void btBuscaProdutoClick();
    void btBuscaFornecedorClick();
    void btBuscaSetorClick();
    void btIncluirClick();
    void btExcluirClick();
    // Posts the list in one transaction; false when it failed (the list is kept).
    bool btConfirmaClick();
    void btNfeEntradaClick();

private:
    void PreencherItem(int id, const QString& descricao, int setor, const plat::Decimal& custo,
                       const plat::Decimal& venda, const plat::Decimal& margem);
    void LimparItem();
    void MostrarItens();
    QString DescricaoSetor(int setor) const;

    bool calculando_valores = false;
    int m_setorPadrao = 0;
};

// The movement screen modally, free (id 0) or on one product ("M") or ingredient ("C"), as the
// ribbon and the registers' "Mov. Estoque" open it; a refused creation (the user's right) is told and
// opens nothing.
void AbrirMovimentoEstoque(QWidget* dono, int id, const QString& tipo);
