#pragma once
// The weight of a product sold by weight, typed on an on-screen keypad when the terminal has no scale:
// the net weight and the amount follow the typed gross weight. Writes nothing; confirmed, Tag is 1 and
// the caller reads `quantidade`.
#include <frmModelo.h>

#include <Decimal.h>

class QLineEdit;
class QPushButton;

namespace apoio {
class TTeclasJanela;
}

class TfrmVendabalcaotouchbalanca : public TfrmModelo {
    Q_OBJECT
public:
    // Reads the active product of the company; an inactive or unknown one leaves the fields empty.
    TfrmVendabalcaotouchbalanca(QWidget* sender, int id_material);
    ~TfrmVendabalcaotouchbalanca() override;

    QLineEdit* edValorKg;     // read only
    QLineEdit* edTara;        // read only
    QLineEdit* edPeso;        // 0 to 99,99 kg, three decimals
    QLineEdit* edValorTotal;  // read only
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    bool encontrado = false;
    plat::Decimal preco;  // mat_008
    plat::Decimal tara;   // tara_balanca
    plat::Decimal resultado;   // the amount to pay
    plat::Decimal quantidade;  // the net weight: the result

    // The typed weight; none when the field does not read as a weight of 0 to 99,99.
    bool LerPeso(plat::Decimal& peso) const;
    // Amount and net weight from the typed weight: run on every change and again on "Confirma".
    void calculo_balanca();
    void btConfirmaClick();
    void btCancelarClick();
    void FormShow() override;

private:
    [[noreturn]] void recusar(const QString& texto, bool limpar);
    apoio::TTeclasJanela* m_teclas = nullptr;
};
