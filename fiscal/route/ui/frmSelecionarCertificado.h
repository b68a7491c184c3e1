#pragma once
// The certificate selection of the store back-end: the store's certificates in a table (holder,
// CNPJ or CPF, serial number, end of validity); OK picks the current row, Cancelar picks none.
#include <Modal.h>

#include <VOZaDFeSeletorCertificado.h>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmSelecionarCertificado : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmSelecionarCertificado(const QString& titulo, const QString& texto, const TListaCertificados& lista,
                              QWidget* owner = nullptr);

    QLabel* lbTexto = nullptr;
    QTableWidget* grdCertificados = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

    // The row picked; -1 until OK is pressed on a row.
    int Indice = -1;

    void btnOkClick();
};

// The dialog as the store back-end's selection window (the program installs it, programa/Telas.cpp).
class TSeletorCertificadoDialogo : public TDFeSeletorCertificado {
public:
    int Selecionar(const QString& titulo, const QString& texto, const TListaCertificados& lista) override;
};
