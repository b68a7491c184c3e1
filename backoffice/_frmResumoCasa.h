#pragma once
// "Resumo da Casa": today's closed sales and sales in attendance per sale type, computed once when
// the form is made.
#include <frmModelo.h>

#include "RelatoriosABC.h"

class QLabel;
class QPushButton;

class T_frmResumoCasa : public TfrmModelo {
    Q_OBJECT
public:
    explicit T_frmResumoCasa(QWidget* sender);

    // Quantities and closed totals of Mesa, Delivery, Balcão, Comandas; the four in attendance.
    QLabel* lbQuantidade[4] = {};
    QLabel* lbValorTotal[4] = {};
    QLabel* lbAtendimento[4] = {};
    QLabel* lbSaldoFinalizados = nullptr;
    QLabel* lbSaldoAtendimento = nullptr;
    QLabel* lbTotal = nullptr;
    QPushButton* btSair = nullptr;

    relatorios::TResumoCasa resumo;
};
