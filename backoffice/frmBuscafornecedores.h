#pragma once
// The supplier picker: the record picker over the company's suppliers, with a button that registers
// a new one (the rows are not read again afterwards).
#include <frmBuscaRegistro.h>

class QPushButton;

class TfrmBuscafornecedores : public TfrmBuscaRegistro {
    Q_OBJECT
public:
    // filtro_where: program text added to the company filter (empty: every supplier of the company).
    explicit TfrmBuscafornecedores(QWidget* sender, const QString& filtro_where = QString());

    QPushButton* btCadastraCliente;
    void btCadastraClienteClick();
};
