#pragma once
// The MF-e card payments of the closing screens: the closing's interface on the fiscal route's
// TNotaFiscal (installed with the card-data dialog by InstalarTelas, Telas.h).
#include <NotaFiscalPagamento.h>

namespace programa {

class TNotaFiscalPagamentoPrograma : public fechamento::INotaFiscalPagamento {
public:
    // From the terminal's SAT settings, without starting the device: only the MF-e announces.
    bool UtilizaMFe() const override;
    // A fresh TNotaFiscal (the device started from the settings at that moment) for one announcement.
    bool EnviarPagamento(const plat::Decimal& vICMS, const plat::Decimal& vTotalVenda, int nFilial, int nNumeroVenda,
                         QList<qint64>& IdPagamentos) override;
};

}  // namespace programa
