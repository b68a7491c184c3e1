#pragma once
// The executable's fiscal-printer wiring: the closing's ECF generator and the list of fiscal sales'
// cancellation, both over the route's GerarECF, which they create for each call (creating it
// activates the printer, which may raise, and the closing asks for its generator outside the
// handling of what the issue raises).
#include <CancelamentoECF.h>
#include <GeradoresFiscais.h>

#include <QString>
#include <QStringList>

namespace programa {

class TGerarECFFechamento : public fechamento::IGerarECF {
public:
    // True with a mensagem: the receipt exists but the sale could not be told so (its COO is on the
    // sale's pending mark); the closing shows nothing on true, so the warning is shown here.
    bool Emitir(int id_venda, int id_empresa) override;
};

class TCancelamentoECFPrograma : public ICancelamentoECF {
public:
    bool Cancelar(int id_venda, int id_empresa) override;
};

// The ports of this terminal that are no fiscal printer's, for the printer search to leave alone: the
// checkout scale's (CBBALANCAPORTASERIAL) and, for each printer role in ESC/POS mode, its printer's
// port; each once, in that order. An empty arquivoConfig reads the program's settings file.
QStringList PortasExcluidasECF(const QString& arquivoConfig = QString());

}  // namespace programa
