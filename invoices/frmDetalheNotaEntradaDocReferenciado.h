#pragma once
// One document an incoming invoice refers to ("Nota Fiscal de Entrada - Documento Referenciado"): an
// NF-e, NFC-e or SAT key, or a fiscal-printer receipt. "Salvar" and "Cancelar" close it.
#include "ModeloDetalheNota.h"

class QComboBox;
class QLineEdit;

class TfrmDetalheNotaEntradaDocReferenciado : public TfrmModeloDetalheNota {
    Q_OBJECT
public:
    TfrmDetalheNotaEntradaDocReferenciado(QWidget* sender, int id_nota, int id_tabela);

    int id_nota = 0;
    QComboBox* cbTipoDoc;
    QLineEdit* edChave;
    QLineEdit* edNumeroEcf;
    QLineEdit* edNumeroCupom;
    QLineEdit* edItem;


protected:
    void NovoRegistro() override;
    void AntesGravar() override;
};
