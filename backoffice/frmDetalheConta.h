#pragma once
// The chart-of-accounts entry: whether payables and receivables use it, and "Ativo", which saves
// the entry active (4) or not (0).
#include "ModeloCadastroBackoffice.h"

class QCheckBox;
class QLineEdit;

class TfrmDetalheConta : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_conta 0: a new entry.
    TfrmDetalheConta(QWidget* sender, int id_conta);

    QLineEdit* edDescricao;
    QLineEdit* edSigla;
    QLineEdit* edNivel;
    QCheckBox* ckPagar;
    QCheckBox* ckReceber;
    QCheckBox* ckAtivo;  // not bound: read into id_situacao on saving

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void EstadoMudou() override;
};
