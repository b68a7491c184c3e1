#pragma once
// The supplier register: a legal entity with its CNPJ or a natural person with its CPF, the
// address filled from the postal code and the city, contacts and bank details.
#include "ModeloCadastroBackoffice.h"

namespace endereco {
class TCidadePorNomeEditor;
}

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmDetalheFornecedor : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_fornecedor 0: a new supplier.
    TfrmDetalheFornecedor(QWidget* sender, int id_fornecedor);

    QComboBox* cxDBRadioGroup1;  // tipo_pessoa: "Jurídica" J, "Física" F
    QLineEdit* edFornecedor;
    QLineEdit* edRazaoSocial;
    QLineEdit* edCNPJ;
    QLineEdit* edCPF;
    QLineEdit* edInscricaoEstadual;
    QLineEdit* edInscricaoMunicipal;
    QLineEdit* edCEP;
    QPushButton* btBuscaCEP;
    QLineEdit* edLogradouro;
    QLineEdit* edNumero;
    QLineEdit* edComplemento;
    QLineEdit* edBairro;
    QLineEdit* edIdCidade;
    QPushButton* btBuscaCidade;
    QLineEdit* edCidade;
    endereco::TCidadePorNomeEditor* cidadePorNome;  // the city typed by name in edCidade
    QLineEdit* edUF;
    QLineEdit* edTelefone1;
    QLineEdit* edTelefone2;
    QLineEdit* edCelular1;
    QLineEdit* edCelular2;
    QLineEdit* edEmail;
    QLineEdit* edSite;
    QLineEdit* edContato1;
    QLineEdit* edContato2;
    QLineEdit* edBanco;
    QLineEdit* edAgencia;
    QLineEdit* edConta;
    QLineEdit* edCodigoMunicipio;
    QLineEdit* edCodigoIBGE;
    QLineEdit* edCNAE;
    QPlainTextEdit* edObservacoes;

    // The saved supplier's id_fornecedor, 0 when none was saved.
    int id_fornecedor() const { return ChaveAtual(); }

    void acBuscaCEPExecute();
    void acBuscaCidadeExecute();
    void cxDBRadioGroup1Click();
    void qrCadastrocnpjChange();
    void qrCadastrocpfChange();
    void qrCadastroendereco_cepChange();
    void qrCadastroid_cidadeChange();

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void DentroDaGravacao() override;
    void EstadoMudou() override;

private:
    void RegraDocumento(QLineEdit* edit, const QString& coluna, bool (*valido)(const QString&),
                        const QString& invalido, const QString& duplicado);
};

// The register as the product screen opens it: modally on the supplier (0: a new one), freed after.
// The record's id_fornecedor after closing, 0 when nothing was saved.
int AbrirDetalheFornecedor(QWidget* sender, int id_fornecedor);
