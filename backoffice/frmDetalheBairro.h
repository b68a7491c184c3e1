#pragma once
// The district register with its delivery fee, which the delivery screens charge.
#include "ModeloCadastroBackoffice.h"

class QLineEdit;

class TfrmDetalheBairro : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_bairro 0: a new district.
    TfrmDetalheBairro(QWidget* sender, int id_bairro);

    QLineEdit* edBairro;
    QLineEdit* edTaxa;

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void AntesExcluir() override;
};
