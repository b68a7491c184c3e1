#pragma once
// One open instalment edited ("Editar Conta a Pagar"): dates, note, history, document, value,
// supplier, account and kind. The write keeps to an instalment still open: one another terminal paid
// or cancelled meanwhile is left as it is ("Conta já paga ou cancelada por outro usuário!").
// "Salvar" and "Cancelar" close the form.
#include "ModeloCadastroBackoffice.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TEdicaoNumero;

class TfrmControleContasPagarEditar : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    TfrmControleContasPagarEditar(QWidget* sender, int id_cpagar);

    QDateEdit* edData;
    QLineEdit* edNota;
    QLineEdit* edHistorico;
    QDateEdit* edVencimento;
    QLineEdit* edDocumento;
    TEdicaoNumero* edValor;
    QLineEdit* edFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edConta;
    QLabel* lbConta;
    QComboBox* cbEspecie;

    // The code edits' change rules; false (after the message) when the code is refused.
    bool edFornecedorChange();
    bool edContaChange();
    void Salvar();
    void Sair();

protected:
    void AntesGravar() override;
    void DentroDaGravacao() override;
    void EstadoMudou() override;

private:
    void buscarFornecedor();
    void buscarConta();
};
