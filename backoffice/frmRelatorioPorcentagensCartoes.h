#pragma once
// "Relatório de Porcentagens dos Cartões": the card payments of a period per payment form, with the
// fee to pay on them.
#include "frmModeloRelatorioPeriodo.h"

class TfrmRelatorioPorcentagensCartoes : public TfrmModeloRelatorioPeriodo {
    Q_OBJECT
public:
    explicit TfrmRelatorioPorcentagensCartoes(QWidget* sender);

protected:
    void MontarConsulta(plat::Consulta& q) override;
    relatorios::TModeloRelatorio Modelo() override;
};
