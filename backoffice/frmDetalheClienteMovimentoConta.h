#pragma once
// A manual entry on a customer's credit account: a credit, or a debit that the credit limit may
// refuse. The check and the entry run in one transaction with the customer's row locked, so that
// two terminals cannot both spend the same room under the limit.
#include <frmModelo.h>

#include <Decimal.h>

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace plat {
class Conexao;
}

// Posts the entry ('E' credit, 'S' debit) for the logged-in user now. A debit beyond the limit
// posts nothing and returns false with the balance and limit read; true when posted.
bool LancarMovimentoContaCliente(int id_empresa, int id_cliente, int id_usuario, const QString& tipo_movimento,
                                 const plat::Decimal& valor, const QString& observacao, plat::Decimal& saldo,
                                 plat::Decimal& limite, plat::Conexao* conexao = nullptr);

// "O cliente não possui saldo suficente!" with the balance and the limit.
QString MensagemSaldoInsuficiente(const plat::Decimal& saldo, const plat::Decimal& limite);

class TfrmDetalheClienteMovimentoConta : public TfrmModelo {
    Q_OBJECT
public:
    // tipo_movimento "C" credit, "D" debit.
    TfrmDetalheClienteMovimentoConta(QWidget* sender, int id_cliente, const QString& tipo_movimento);

    int id_cliente;
    QString tipo_movimento;
    QComboBox* cbTipo;
    QLineEdit* edValor;
    QPlainTextEdit* edObservacoes;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void btConfirmaClick();
    void FormShow() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
