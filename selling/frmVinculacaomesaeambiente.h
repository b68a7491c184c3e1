#pragma once
// "Vinculação mesa e ambiente": the names of the company's four rooms and the ranges of table numbers
// each room takes. Opened from the terminal settings.
#include <frmModelo.h>

#include <array>

class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmVinculacaomesaeambiente : public TfrmModelo {
    Q_OBJECT
public:
    TfrmVinculacaomesaeambiente(QWidget* parent, int id_empresa);

    static constexpr int Ambientes = 4;

    std::array<QLineEdit*, Ambientes> edAmbiente{};
    std::array<QSpinBox*, Ambientes> edMesaInicial{};
    std::array<QSpinBox*, Ambientes> edMesaFinal{};
    // Rooms 2 to 4 (index 0 is room 2).
    std::array<QPushButton*, Ambientes - 1> btNaoUtilizar{};
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // Room n (2 to 4) is not used: both of its numbers become 0.
    void btNaoUtilizarClick(int ambiente);
    // Checks the ranges, then binds the tables and saves the names in one transaction and closes; a
    // refused range or a database error leaves the dialog open and the database as it was.
    void btSalvarClick();
    void btCancelarClick();

private:
    void carregar();
    bool faixasValidas();

    int id_empresa = 0;
};
