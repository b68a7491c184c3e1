#pragma once
// The unit register ("Cadastro de Unidade"): the unit's name and its symbol.
#include <frmModeloCadastroSimples.h>

class QLineEdit;

class TfrmDetalheUnidade : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheUnidade(QWidget* sender, int id_tabela);

    QLineEdit* edUnidade = nullptr;
    QLineEdit* edSigla = nullptr;

    void FormShow() override;

protected:
    void NovoRegistro() override;
};
