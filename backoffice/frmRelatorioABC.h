#pragma once
// "Relatório Curva ABC": products or categories ranked by their share of the quantity, profit or
// value sold over a period.
#include "frmModeloRelatorioPeriodo.h"

class QComboBox;

class TfrmRelatorioABC : public TfrmModeloRelatorioPeriodo {
    Q_OBJECT
public:
    explicit TfrmRelatorioABC(QWidget* sender);

    QComboBox* cbAnalise = nullptr;
    QComboBox* cbAgrupar = nullptr;

protected:
    void MontarConsulta(plat::Consulta& q) override;
    relatorios::TModeloRelatorio Modelo() override;
    void GuardarEscolhas() override;

private:
    int m_analise = 0;
    bool m_porCategoria = false;
};
