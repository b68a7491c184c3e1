#pragma once
// The company's products as a plain list (id, code, description, price, status), whose "Novo" and
// "Abrir" open the product register. It stands in for the full product list, with its search dialog
// and duplication, until that list comes.
#include <frmModeloConsultaTabelaUnica.h>

class TfrmConsProduto : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    explicit TfrmConsProduto(QWidget* sender);

    // The product labels of the company's products.
    QPushButton* btEtiqueta = nullptr;

    void btNovoClick() override;
    void btAbrirRegistroClick() override;

private:
    void AbrirProduto(int id);
};
