#pragma once
// One instalment of an incoming invoice ("Nota Fiscal de Entrada - Duplicata"): number, due date and
// value; a new one proposes today and what the invoice's total still lacks. "Salvar" and "Cancelar"
// close it.
#include "ModeloDetalheNota.h"

class QDateEdit;
class QLineEdit;
class TEdicaoNumero;

class TfrmDetalheNotaEntradaDuplicata : public TfrmModeloDetalheNota {
    Q_OBJECT
public:
    TfrmDetalheNotaEntradaDuplicata(QWidget* sender, int id_nota, int id_tabela);

    int id_nota = 0;
    QLineEdit* edNumero;
    QLineEdit* edItem;
    QDateEdit* edVencimento;
    TEdicaoNumero* edValor;


protected:
    void NovoRegistro() override;
    void AntesGravar() override;
};
