#pragma once
// The Urano driver on its emulated printer, as the driver's tests use it: a pseudo-terminal behind
// "COM9", the printer's fiscal memory in a file of a folder of the test's own, the driver with a
// TimeOut of 1 second, no pause after a command and no retry question, and its log in that folder;
// it keeps the time-out each command went with.
// The program's pauses of 100 ms or more (the 300 ms before every read) pass at once.
#include "DonoECFTeste.h"
#include "DriverComTempos.h"
#include "EmuladorUrano.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFUrano.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "RelogioECF.h"

namespace ecfteste {

// The driver keeping each command's time-out.
using UranoComTempos = DriverComTempos<TVOZaECFUrano>;

struct BancadaUrano {
    BancadaUrano() : emu(9, arquivo()), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        // A pseudo-terminal has no CTS to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
    }
    QString arquivo() const { return tmp.filePath(QStringLiteral("urano.ini")); }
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
    // Every command text that reached the printer, and the ones it carried out.
    std::vector<QByteArray> comandos() const { return emu.comandos(); }
    std::vector<QByteArray> executados() const { return emu.executados(); }
    // The state file as another run of the printer would read it.
    EstadoFiscalEmulado arquivoEstado() const
    {
        EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }

    QTemporaryDir tmp;
    PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    RelogioInstalado instala{&relogio};
    EmuladorUrano emu;
    DonoECFTeste dono;
    UranoComTempos ecf;
};

// A refusal of the printer as the driver raises it.
inline FalhaECF ErroUrano(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: Urano\n\n") + texto};
}

}  // namespace ecfteste
