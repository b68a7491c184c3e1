#pragma once
// "Reajuste de Preço": raises costs, sale prices or instalment prices of the checked products by one
// percentage, shows the new values for review and writes them all at once.
#include <frmModelo.h>

#include "ReajustePreco.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmProdutoReajustePreco : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmProdutoReajustePreco(QWidget* sender);

    QLineEdit* edCodigo = nullptr;
    QPushButton* btBuscaProduto = nullptr;
    QLabel* lbProduto = nullptr;
    QComboBox* cbCategoria = nullptr;
    QCheckBox* ckSomenteAtivos = nullptr;
    QComboBox* cbTipoAjuste = nullptr;
    QDoubleSpinBox* edAjuste = nullptr;
    QTableWidget* grade = nullptr;
    QGroupBox* gbAlterar = nullptr;
    QLineEdit* edMargem = nullptr;
    QLineEdit* edValorCusto = nullptr;
    QLineEdit* edValorVenda = nullptr;
    QLineEdit* edValorPrazo = nullptr;
    QPushButton* btEditar = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btFiltrar = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btSair = nullptr;

    // The adjustment mode of the last filtering; -1 before the first.
    int opcao_atualizacao = -1;
    bool listaAberta = false;
    QList<reajuste::TLinhaReajuste> linhas;

    void btFiltrarClick();
    void btConfirmaClick();
    void btEditarClick();
    void btSalvarClick();
    void btCancelarClick();
    void edCodigoExit();
    void btBuscaProdutoClick();

    static constexpr int ColunaSelecao = 0;

private:
    void mostrarLinhas();
    void estadoEdicao();
    int m_editando = -1;
};
