#pragma once
// "CADASTRO DE MESAS": creates the company's tables in numbered ranges, in one of its named rooms, and
// deletes every free table at once. The rules are CadastroMesas' (backoffice core).
#include <frmModelo.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace apoio {
class TTeclasJanela;
}

class TfrmDetalhemesa : public TfrmModelo {
    Q_OBJECT
public:
    // For the logged-in company and user.
    explicit TfrmDetalhemesa(QWidget* sender);
    ~TfrmDetalhemesa() override;

    QLineEdit* edNome;       // "Nome da mesa"
    QSpinBox* edInicial;     // "Numero da inicial"
    QSpinBox* edFinal;       // "Numero da final"
    QComboBox* cbAmbiente;   // "Ambiente": the named rooms, the room's number as the item's data
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    // The company's named rooms into the list (the first selected), the fields opened, the name focused.
    void btNovoClick();
    // Checks and creates the range; a refusal says why and focuses the field at fault, writing nothing.
    void btSalvarClick();
    // Asks, then deletes every free table of the company and closes.
    void btExcluirClick();
    // The fields cleared and closed; only "Novo" stays.
    void btCancelarClick();

private:
    void fecharCampos();
    apoio::TTeclasJanela* m_teclas = nullptr;
};
