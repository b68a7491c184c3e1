#pragma once
// "Relatório ABC Pagamentos": the payment forms of the closing lines of a period's sales.
#include "frmModeloRelatorioPeriodo.h"

class TfrmRelatorioABCPagamentos : public TfrmModeloRelatorioPeriodo {
    Q_OBJECT
public:
    explicit TfrmRelatorioABCPagamentos(QWidget* sender);

protected:
    void MontarConsulta(plat::Consulta& q) override;
    relatorios::TModeloRelatorio Modelo() override;
};
