#pragma once
// Closing a budget as an offer ("FECHAMENTO DE ATENDIMENTO"): a budget-level discount or addition,
// the payment condition and the destination (a PDV sale or an invoice); confirmed, the budget is
// closed (11) in one statement under its row lock, while nobody has imported or sold it meanwhile.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QPushButton;
class QRadioButton;

class TfrmOrcamentofechaorcamento : public TfrmModelo {
    Q_OBJECT
public:
    // A budget without lines or customer cannot be loaded: message, creation cancelled (silent abort).
    TfrmOrcamentofechaorcamento(QWidget* sender, int id_orcamento, const QString& tipo_fechamento);
    ~TfrmOrcamentofechaorcamento() override;

    QString tipo_fechamento;
    int id_orcamento = 0;
    int id_situacao = 0;
    plat::Decimal total_itens;
    plat::Decimal valor_total;
    plat::Decimal valor_desconto;
    plat::Decimal valor_acrescimo;
    int id_condicaopgto = 0;

    QLabel* lbVenda;
    QLabel* lbCliente;
    QLineEdit* edValorTotal;
    QLineEdit* edPercDesconto;
    QLineEdit* edValorDesconto;
    QLineEdit* edPercAcrescimo;
    QLineEdit* edValorAcrescimo;
    QComboBox* cbCondicao;
    QRadioButton* rbPDV;
    QRadioButton* rbNotaFiscal;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Leaving a percentage sets the value from it; leaving a value sets the percentage. A budget
    // whose lines sum to 0 shows 0 %.
    void edPercDescontoExit();
    void edValorDescontoExit();
    void edPercAcrescimoExit();
    void edValorAcrescimoExit();
    void btConfirmaClick();

    // value / total × 100, or 0 for a total of 0.
    static plat::Decimal Percentual(const plat::Decimal& valor, const plat::Decimal& total);

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void mostrarValores();
};
