#pragma once
// The Schalter driver on its emulated printer, as the driver's tests use it: a pseudo-terminal
// behind "COM7", the printer's fiscal memory in a file of a folder of the test's own, the driver
// with a TimeOut of 1 second, no pause after a command and no retry question, its log in that folder.
// The program's pauses of 100 ms or more pass at once.
#include "DonoECFTeste.h"
#include "EmuladorSchalter.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFSchalter.h>

#include <QFile>
#include <QTemporaryDir>

#include "RelogioECF.h"

namespace ecfteste {

// The driver may be a test's subclass of the Schalter driver.
template <class Driver>
struct BancadaSchalterDe {
    explicit BancadaSchalterDe(const QByteArray& firmware = "3.10")
        : emu(7, tmp.filePath(QStringLiteral("schalter.ini")), firmware), dono(emu.porta()), ecf(&dono)
    {
        emu.definirFirmware(firmware);
        dono.driver = &ecf;
        // A pseudo-terminal has no CTS to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
    }
    // Active, with what the activation sent forgotten.
    void ativar()
    {
        ecf.Ativar();
        emu.limparComandos();
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The state file as the printer left it, read again.
    EstadoFiscalEmulado arquivo() const
    {
        EstadoFiscalEmulado e;
        e.carregar(tmp.filePath(QStringLiteral("schalter.ini")));
        return e;
    }

    QTemporaryDir tmp;
    PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    RelogioInstalado instala{&relogio};
    EmuladorSchalter emu;
    DonoECFTeste dono;
    Driver ecf;
};
using BancadaSchalter = BancadaSchalterDe<TVOZaECFSchalter>;

// The error of a printer's status byte, as the driver raises it.
inline FalhaECF ErroSchalter(const QString& mensagem)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: Schalter\n\n") + mensagem};
}

}  // namespace ecfteste
