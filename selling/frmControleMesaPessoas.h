#pragma once
// "Controle de Mesa - Pessoas": the number of people at a table, the men and women charged the cover,
// the customer's CPF or CNPJ for the fiscal document and the registered customer of an open sale. It
// sets no Tag; the caller refreshes.
#include <frmModelo.h>

#include <Sql.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmControleMesaPessoas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaPessoas(QWidget* sender, int id_venda, int id_empresa);

    // The document's column size: a CPF or a punctuated CNPJ.
    static constexpr int TamanhoCpf = 20;

    plat::RegistroEditavel qrVenda;

    QSpinBox* spPessoas;
    QSpinBox* spCouvertM;
    QSpinBox* spCouvertF;
    QLineEdit* edCpf;
    QLineEdit* edCliente;
    QLabel* lbCliente;
    QPushButton* btBuscarCliente;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    void FormShow() override;
    // The customer code was changed: its name, or the not-found message and an empty code; a found
    // customer's document fills an empty CPF.
    void edClienteChange();
    void btBuscarClienteClick();
    // Saves what changed and closes; a database error leaves the dialog open.
    void btSalvarClick();
    void btCancelarClick();

private:
    void carregar();
    void definir(const QString& coluna, const QVariant& valor);

    int id_empresa = 0;
    bool aviso = false;
    bool m_carregando = false;
};
