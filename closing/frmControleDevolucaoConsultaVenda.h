#pragma once
// The closed sales of a period that still have something to give back ("Seleção de venda -
// Devolução"), searched by customer, sale number or receipt number; a sale opens its item dialog. The
// creation asks the supervisor prompt for b_acesso_devolucao. Tag is 1 once a return was recorded;
// in PDV mode the search closes after the first one.
#include <FormulariosPDV.h>
#include <frmModelo.h>

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

struct TVendaDevolucao {
    int id_venda = 0;
    int nro_venda = 0;
    int numero_cupom = 0;
    QDateTime data_venda;
    QString nome_cliente;
    int id_cliente = 0;
    plat::Decimal valor_venda;
    QString tipo_venda;
    QString responsavel;
};

class TfrmControleDevolucaoConsultaVenda : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleDevolucaoConsultaVenda(QWidget* sender, bool modo_devolucao_pdv);
    ~TfrmControleDevolucaoConsultaVenda() override;

    int id_usuario_dev = 0;
    bool modo_devolucao_pdv = false;
    plat::Decimal valor_devolucao_cliente;
    int id_cliente_devolucao = 0;
    QList<TVendaDevolucao> qrVendasCliente;

    QDateEdit* edInicio;
    QDateEdit* edFim;
    QComboBox* cbBusca;  // "Cliente", "Número da venda", "Cupom"
    QLineEdit* edBusca;
    QPushButton* btFiltrar;
    QTableWidget* grdVendas;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void FormShow() override;
    void btFiltrarClick();
    void btConfirmaClick();
};

// The ribbon's "DEVOLUÇÃO DE VENDA": the search modally, freed when it closes; a refused creation
// ends quietly.
void ExecutarControleDevolucaoConsultaVenda(QWidget* owner, bool modo_devolucao_pdv);

// The search as the PDV opens it, reporting what was credited to whom.
class TControleDevolucaoConsultaVendaPDV : public pdv::IControleDevolucaoConsultaVenda {
public:
    pdv::TDevolucaoConsultaVenda Abrir(QWidget* owner, bool modo_devolucao_pdv) override;
};
