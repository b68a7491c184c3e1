#pragma once
// The city register, one list for every company; a city in use cannot be deleted and has no
// status to inactivate.
#include "ModeloCadastroBackoffice.h"

class QComboBox;
class QLineEdit;

class TfrmDetalheCidade : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_cidade 0: a new city.
    TfrmDetalheCidade(QWidget* sender, int id_cidade);

    QLineEdit* edCidade;
    QLineEdit* edCodigoIBGE;
    QComboBox* cbUF;

protected:
    void NovoRegistro() override;
    void AntesExcluir() override;
    bool ExclusaoRecusada() override;
};
