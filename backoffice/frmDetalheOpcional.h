#pragma once
// The optional register ("Cadastro de Opcional"): an add-on a sale line can carry, with its price.
#include <frmModeloCadastroSimples.h>

class QLineEdit;

class TfrmDetalheOpcional : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmDetalheOpcional(QWidget* sender, int id_tabela);

    QLineEdit* edDescricao = nullptr;
    QLineEdit* edValor = nullptr;

protected:
    void AntesGravar() override;
};
