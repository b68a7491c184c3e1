#pragma once
// The filter box of the payables screens (the payables list and the reconciliation's detail): the
// date choice with its kind and period, the text field, the situation, the supplier and the account
// with their lookups, and the filter button, laid out in a grid and read back as one filter.
#include "ContasPagar.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TCodigoComBusca;

class TFiltroContasPagarTela {
public:
    // The controls' object names that differ between the screens, and whether the captions end
    // with a colon.
    struct Nomes {
        const char* intervalo;
        const char* fornecedor;
        const char* conta;
        const char* filtrar;
        bool dois_pontos = false;
    };

    // Builds the controls into `grade` (the filter button in column 7 across the four rows). The
    // supplier lookup offers every supplier of the company; the account lookup the active payable
    // accounts. Starts with every date, the month so far (disabled) and the first choice of each list.
    TFiltroContasPagarTela(QWidget* pai, QGridLayout* grade, const Nomes& nomes);

    QRadioButton* rbTodasDatas;
    QRadioButton* rbIntervalo;
    QComboBox* cbFiltrarPor;  // "Lançamento", "Vencimento", "Pagamento", "Cancelamento"
    QDateEdit* edInicio;
    QDateEdit* edFim;
    QComboBox* cbCampoTexto;  // "Nota", "Documento", "Histórico"
    QLineEdit* edTexto;
    QComboBox* cbSituacao;    // "Não Pagas", "Vencidas", "Pagas", "Canceladas", "Todas"
    QLineEdit* edFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edConta;
    QLabel* lbConta;
    TCodigoComBusca* buscaFornecedor;
    TCodigoComBusca* buscaConta;
    QPushButton* btFiltrar;

    cpagar::TFiltroContasPagar Filtro() const;
    // "No intervalo de datas" enables the kind and both dates; "Todas as datas" disables them.
    void AtualizarDatas(bool com_tipo);
};
