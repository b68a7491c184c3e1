#pragma once
// An instalment of an outgoing note's bill: number, due date and value (a new one proposes the rest
// of the note's total).
#include "ModeloLinhaNotaSaida.h"

class QLineEdit;
class TEdicaoNumero;

class TfrmDetalheNotaSaidaDuplicata : public TfrmModeloLinhaNotaSaida {
    Q_OBJECT
public:
    // id_tabela: the line number, 0 for a new line.
    TfrmDetalheNotaSaidaDuplicata(QWidget* sender, int id_nota, int id_tabela);

    QLineEdit* edNumeroDuplicata;
    QLineEdit* edItem;
    QLineEdit* edDataVencimento;
    TEdicaoNumero* edValor;

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
};
