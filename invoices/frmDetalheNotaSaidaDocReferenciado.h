#pragma once
// A fiscal document an outgoing note refers to: an NF-e, NFC-e or SAT key, or a fiscal-printer receipt.
#include "ModeloLinhaNotaSaida.h"

class QComboBox;
class QLineEdit;

class TfrmDetalheNotaSaidaDocReferenciado : public TfrmModeloLinhaNotaSaida {
    Q_OBJECT
public:
    // id_tabela: the line number, 0 for a new line.
    TfrmDetalheNotaSaidaDocReferenciado(QWidget* sender, int id_nota, int id_tabela);

    QLineEdit* edItem;
    QComboBox* cbTipoDoc;  // "SAT / NFe" NFE, "Cupom fiscal (ECF)" ECF
    QLineEdit* edChaveNFe;
    QLineEdit* edNumeroECF;
    QLineEdit* edNumeroCupom;

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
};
