#pragma once
// The stock adjustment ("AJUSTE DE ESTOQUE"): after a count or a loss, products listed with a
// quantity, a direction and a sector each, posted relative to the sector's stock.
#include "AjusteEstoque.h"

#include <frmModelo.h>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TEdicaoNumero;

class TfrmAjusteestoque : public TfrmModelo {
    Q_OBJECT
public:
    // Asks a user with b_permite_transferencia_estoque to identify himself; without it the form is
    // not created (silent abort).
    explicit TfrmAjusteestoque(QWidget* sender);

    int id_usuario = 0;
    int id_produto = 0;
    QList<ajuste::TLinhaAjuste> cdsListaprodutos;

    QRadioButton* rbEntrada = nullptr;
    QRadioButton* rbSaida = nullptr;
    QComboBox* cbSetor = nullptr;
    QDateEdit* edData = nullptr;
    QLineEdit* edCodigo = nullptr;
    QPushButton* btBusca = nullptr;
    QLabel* lbDescricao = nullptr;
    TEdicaoNumero* edQuantidade = nullptr;
    QPushButton* btInserir = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btSair = nullptr;
    QTableWidget* grItens = nullptr;

    void btNovoClick();
    void btCancelarClick();
    // Posts every line in one transaction; false when nothing was written.
    bool btSalvarClick();
    // The code typed: false when it names no active product (the field is cleared).
    bool VerificarCodigo();
    void btBuscaClick();
    void btInserirClick();
    void ExcluirItem(int linha);

private:
    void EstadoOcioso();
    void MostrarItens();
};
