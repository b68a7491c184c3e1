#pragma once
// The customer-group register. Group keys are unique over the whole table, whatever the company.
#include "ModeloCadastroBackoffice.h"

class QLineEdit;

class TfrmDetalheGrupoCliente : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_Grupo 0: a new group.
    TfrmDetalheGrupoCliente(QWidget* sender, int id_Grupo);

    QLineEdit* edNomeGrupo;

protected:
    void AntesGravar() override;
};
