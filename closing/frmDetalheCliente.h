#pragma once
// The customer register as the delivery desk and the counter reach it until the back office comes: a
// small form with the name, telephones and address that inserts a customer (its key drawn under the
// key lock) or updates one. After it closes, qrDetalhe.cli_001 > 0 tells that a customer was saved.
#include "DetalheCliente.h"

#include <frmModelo.h>

#include <QString>

class QLineEdit;
class QPushButton;

struct TDetalheClienteRegistro {
    int cli_001 = 0;
    QString cli_002;  // name
    QString cli_012, cli_013, celular1;
    QString cep_004, cli_008, cli_009, cep_003, cep_002, cidade_desc;
};

class TfrmDetalheCliente : public TfrmModelo {
    Q_OBJECT
public:
    // id_cliente 0: a new customer; another id: that customer of the company, editable at once.
    TfrmDetalheCliente(QWidget* sender, int id_cliente);

    TDetalheClienteRegistro qrDetalhe;

    QLineEdit* edNome = nullptr;
    QLineEdit* edTelefone1 = nullptr;
    QLineEdit* edTelefone2 = nullptr;
    QLineEdit* edCelular = nullptr;
    QLineEdit* edEndereco = nullptr;
    QLineEdit* edNumero = nullptr;
    QLineEdit* edComplemento = nullptr;
    QLineEdit* edBairro = nullptr;
    QLineEdit* edCEP = nullptr;
    QLineEdit* edCidade = nullptr;
    QPushButton* btSalvar = nullptr;
    QPushButton* btCancelar = nullptr;

    // Fills the fields from qrDetalhe (a caller's telephone and name included).
    void MostrarRegistro();
    // Stores the fields; "Informe o nome do cliente!" and false without a name.
    bool btSalvarClick();

private:
    int m_editando = 0;  // the customer being changed; 0 while inserting
};

// The form behind the register's interface.
class TDetalheClienteFormulario : public IDetalheCliente {
public:
    int NovoCliente(QWidget* owner) override { return Abrir(owner, 0, QString(), QString()); }
    int Abrir(QWidget* owner, int id_cliente, const QString& telefone, const QString& nome) override;
};
