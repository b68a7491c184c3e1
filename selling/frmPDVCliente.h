#pragma once
// The customer of a counter, touch counter or PDV sale: a registered customer by code, search or a new
// registration, or only the CPF/CNPJ and a name for the receipt. It returns values only; the caller
// writes them into its sale. Confirmed, Tag is 1.
#include <frmModelo.h>

#include <QString>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace apoio {
class TTeclasJanela;
}

// The looked-up customer (qrCliente).
struct TClientePDV {
    int id_cliente = 0;
    QString nome, telefone1, telefone2, cpf, celular1, celular2, celular3;
    QString endereco, endereco_numero, endereco_complemento, bairro, cidade, cep, endereco_referencia;
    int pontos_atuais = 0;
    int nro_vendas = 0;
    QString taxa_delivery;  // the district's fee, else the company's default, as text with two decimals
};

class TfrmPDVCliente : public TfrmModelo {
    Q_OBJECT
public:
    // The sale's customer, CPF and name are the initial results; a customer above 0 is looked up.
    TfrmPDVCliente(QWidget* sender, int idcliente, const QString& cpfcliente, const QString& nomecliente);
    ~TfrmPDVCliente() override;

    // The columns the venda row holds.
    static constexpr int TamanhoCPF = 20;
    static constexpr int TamanhoNome = 80;

    int id_cliente = 0;
    QString cpf;
    QString nome_cliente;
    std::optional<TClientePDV> qrCliente;

    QLineEdit* edIDCliente;
    QLineEdit* edCPF;
    QLineEdit* edNomeCliente;
    QLabel* lbEndereco;
    QLabel* lbNumero;
    QLabel* lbComplemento;
    QLabel* lbBairro;
    QLabel* lbCidade;
    QLabel* lbCep;
    QLabel* lbReferencia;
    QPushButton* btBuscaCliente;
    QPushButton* btConfirma;
    QPushButton* btCancela;
    QPushButton* btCadastraCliente;

    void edIdClienteExit();
    void edCPFExit();
    void acBuscaClienteExecute();
    void btCadastraClienteClick();
    void btConfirmaClick();
    void btCancelaClick();
    void FormShow() override;

    static QString SqlCliente();

private:
    // Opens qrCliente for the customer and fills the CPF and the name when the CPF field is empty.
    void abrirCliente(int id);
    void mostrarEndereco();
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

    apoio::TTeclasJanela* m_teclas = nullptr;
};
