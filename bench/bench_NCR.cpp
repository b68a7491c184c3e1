// The NCR driver's receipt through the fiscal-printer component on the tests' emulated printer: a
// sale of 30 and one of 200 items with IntervaloAposComando 0 and 100, each as a ratio to one
// exchange of the same run (a counter read), and the exchanges each receipt took. The printer's
// protocol fixes a pause of 100 ms before every reply is asked for, and the pause after a command
// comes on top, so these pauses, not the bytes, make most of a sale: a change that adds readings or
// pauses shows in the ratios and the counts. Prints the figures; fails only when a receipt does not
// go through.
#include "BenchECFDrivers.h"

#include <EmuladorNCR.h>
#include <PortasCOMIsoladas.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QTemporaryDir>

int BenchNCR()
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ncr.estado"));
    {
        ecfteste::EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        e.diaMovimento = e.relogio.date();
        e.aliquotas[1] = {plat::Decimal(18), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
        e.gravar(arquivo);
    }
    ecfteste::EmuladorNCR emu(16, arquivo);
    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfNCR);
    ecf.SetPorta(emu.porta());
    ecf.SetTimeOut(5);
    const benchrecibo::Emulador e{[&emu] { emu.limparPacotes(); }, [&emu] { return int(emu.pacotes().size()); },
                                  [&emu] { return emu.estado().COO; }, [&emu] { return emu.estado().estado == estLivre; }};
    // One exchange: the command, its ACK, the 100 ms pause, ENQ and the reply.
    return benchrecibo::MedirRecibos(ecf, e, "the NCR 7167/7197 receipt through the component on the emulated printer",
                                     "a counter read", [&ecf] { ecf.ECF()->GetNumECF(); });
}
