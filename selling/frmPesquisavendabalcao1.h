#pragma once
// The parked sales (status 21) of the company, oldest first, the newest current: the cashier takes one
// back, and it becomes this terminal's open sale. Confirmed, Tag is 1 and ven_001 / emp_001 name it.
#include <frmModelo.h>

#include <Decimal.h>

#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;

struct TVendaEspera {
    int ven_001 = 0;
    int emp_001 = 0;
    QString nome_cliente;
    plat::Decimal ven_009;
};

class TfrmPesquisavendabalcao1 : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmPesquisavendabalcao1(QWidget* sender);
    ~TfrmPesquisavendabalcao1() override;

    QList<TVendaEspera> qrPesquisavendabalcao;
    QTableWidget* grdVendas;
    QPushButton* btConfirma;
    QPushButton* btCancela;

    int ven_001 = 0;
    int emp_001 = 0;

    int LinhaAtual() const;
    void DefinirLinhaAtual(int linha);
    // The list is read when shown, positioned on the newest sale.
    void FormShow() override;
    // The question, then the sale is taken back for this terminal in one statement; a sale another
    // cashier took meanwhile gives "Esta venda não está mais em espera!" and no result.
    void btConfirmaClick();
    void btCancelaClick();

private:
    void abrir();
};
