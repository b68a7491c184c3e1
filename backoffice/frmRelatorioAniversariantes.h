#pragma once
// "Relatório de Aniversariantes": the customers born in a month, with their last purchase.
#include <frmModelo.h>

class QComboBox;
class QPushButton;

class TfrmRelatorioAniversariantes : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioAniversariantes(QWidget* sender);

    QComboBox* cbMes = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    void btImprimirClick();
};
