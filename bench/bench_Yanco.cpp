// The Yanco driver's receipt through the fiscal-printer component on the tests' emulated printer: a
// sale of 30 and one of 200 items with IntervaloAposComando 0 and 100, each as a ratio to one
// exchange of the same run (a register read), and the exchanges each receipt took. Every command is
// framed, acknowledged with DC4 and answered on its own, and the pause after a command comes on top
// of each, so the pauses and the count of exchanges, not the bytes, make most of a sale: a change that
// adds readings or pauses shows in the ratios and the counts. Prints the figures; fails only when a
// receipt does not go through.
#include "BenchECFDrivers.h"

#include <EmuladorYanco.h>
#include <PastaPrograma.h>
#include <PortasCOMIsoladas.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QTemporaryDir>

int BenchYanco()
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    // The driver keeps the amount paid in the program folder.
    plat::DefinirPastaPrograma(dir.path());
    ecfteste::EmuladorYanco emu(17, dir.filePath(QStringLiteral("yanco.estado")));
    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfYanco);
    ecf.SetPorta(emu.porta());
    // RTS/CTS on a pseudo-terminal, which carries no modem lines.
    ecf.Device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    const benchrecibo::Emulador e{[&emu] { emu.limparQuadros(); }, [&emu] { return int(emu.quadros().size()); },
                                  [&emu] { return emu.estado().COO; }, [&emu] { return emu.documento() == '1'; }};
    const int status = benchrecibo::MedirRecibos(ecf, e, "the Yanco receipt through the component on the emulated printer",
                                                 "a register read", [&ecf] { ecf.ECF()->GetNumCupom(); });
    // The folder goes with this routine; the benches after it in the same program keep their own.
    plat::DefinirPastaPrograma(QString());
    return status;
}
