#pragma once
// The ingredient register ("Cadastro de Ingrediente/Item de Composição"): the stock items recipes are
// made of, with their cost, unit and stock sector. With the company's setting on, a save recomputes
// the cost and margin of every product that uses the ingredient, in the save's transaction.
#include <frmModeloCadastroSimples.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmDetalheComposicao : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheComposicao(QWidget* sender, int id_tabela);

    QLineEdit* edDescricao = nullptr;
    QLineEdit* edValorCusto = nullptr;
    QLineEdit* edEstoqueMinimo = nullptr;
    QLineEdit* edRendimento = nullptr;
    QLineEdit* edCodigoRef = nullptr;
    QComboBox* cbUnidade = nullptr;
    QComboBox* cbSetor = nullptr;
    QLabel* lbEstoqueSetor = nullptr;
    QPushButton* btMovEstoque = nullptr;
    // The company's b_atualiza_custo_material_composicao.
    bool atualiza_custo = false;

    void btMovEstoqueClick();
    // The quantity of the ingredient in the chosen sector.
    void AtualizarEstoqueSetor();

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void DentroDaGravacao() override;
    void EstadoMudou() override;
};
