#pragma once
// The payment form: its fiscal payment type, card brand, ECF code, TEF, and whether it raises a
// receivable title on an account of the chart of accounts, with the card's supplier, days and rate.
#include "ModeloCadastroBackoffice.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmDetalheFormaPgto : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_formapgto 0: a new payment form.
    TfrmDetalheFormaPgto(QWidget* sender, int id_formapgto);

    QLineEdit* edDescricao;
    QComboBox* cbTipoSAT;
    QComboBox* cbBandeira;
    QLineEdit* edCodigoECF;
    QCheckBox* ckTEF;
    QCheckBox* ckFiado;
    QLineEdit* edConta;
    QLabel* lbConta;
    QPushButton* btBuscaConta;
    QLineEdit* edFornecedor;
    QLabel* lbFornecedor;
    QPushButton* btBuscaFornecedor;
    QLineEdit* edDias;
    QLineEdit* edTaxa;
    QLineEdit* edDataCadastro;

    // The account and supplier rules: the name of the company's active entry or supplier, or the
    // not-found message, the label cleared and, while editing, the entry refused.
    void edContaChange();
    void edFornecedorChange();
    void btBuscaContaClick();
    void btBuscaFornecedorClick();
    // The account and supplier edits follow the record's state and "Gera título financeiro".
    void ckFiadoClick();

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void EstadoMudou() override;

private:
    bool RegraCodigo(QLineEdit* edit, QLabel* rotulo, const QString& nome, const QString& encontrado);
};
