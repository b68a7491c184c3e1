#pragma once
// The duplication of a product ("Duplicar Produto"): a new product copied from an existing one, with
// its own code, description, prices and opening stock, and the source's composition.
#include <Decimal.h>
#include <frmModelo.h>

#include <memory>

class QLineEdit;
class QPushButton;
class TEdicaoNumero;
class TfrmDetalheProduto;

class TfrmProdutoDuplicar : public TfrmModelo {
    Q_OBJECT
public:
    // Opens the product register hidden on the source (its access check applies: refused, the form is
    // not created).
    TfrmProdutoDuplicar(QWidget* sender, int id_material);
    ~TfrmProdutoDuplicar() override;

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;
    TEdicaoNumero* edQtdeEstoque = nullptr;
    TEdicaoNumero* edCusto = nullptr;
    TEdicaoNumero* edVenda = nullptr;
    TEdicaoNumero* edPrazo = nullptr;
    TEdicaoNumero* edLucro = nullptr;
    TEdicaoNumero* edAtacado = nullptr;
    TEdicaoNumero* edRendimento = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancelar = nullptr;

    // "V" (cost, margin or yield changed): the sale price from cost and margin; "P" (sale price
    // changed): the margin from price and cost. A cost of 0 sets the margin to 0.
    void calculomargem(const QString& tipo_calculo);
    // The checks, then the new product, its composition and its opening stock in one transaction.
    // Returns the new product's id, or 0 when nothing was written (the message was shown).
    int btConfirmaClick();
    void btCancelarClick();

    // The new product's id after a confirmation.
    int id_novo = 0;

private:
    std::unique_ptr<TfrmDetalheProduto> m_produto;
    int m_idOrigem = 0;
    bool calculando_valores = false;
};
