#pragma once
// The Mecaf driver on its emulated printer, as the driver's tests use it: a pseudo-terminal behind
// "COM9", the printer's fiscal memory in a file of a folder of the test's own, the driver with a
// TimeOut of 1 second, no pause after a command and no retry question unless a test asks for one,
// and its log in that folder. The program's pauses of 100 ms or more pass at once.
#include "DonoECFTeste.h"
#include "DriverComTempos.h"
#include "EmuladorMecaf.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFMecaf.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "RelogioECF.h"

namespace ecfteste {

// The driver keeping each command's time-out.
using MecafComTempos = DriverComTempos<TVOZaECFMecaf>;

struct BancadaMecaf {
    explicit BancadaMecaf(const QByteArray& versao = "0301000")
        : emu(9, tmp.filePath(QStringLiteral("mecaf.ini")), versao), dono(emu.porta()), ecf(&dono)
    {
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
    std::vector<QByteArray> comandos() const { return emu.comandos(); }
    // The commands sent but the readings.
    std::vector<QByteArray> impressos() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : emu.comandos())
            if (c != "30" && c != "31" && c != "32" && c != "33" && !c.startsWith("34M"))
                r.push_back(c);
        return r;
    }

    QTemporaryDir tmp;
    PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    RelogioInstalado instala{&relogio};
    EmuladorMecaf emu;
    DonoECFTeste dono;
    MecafComTempos ecf;
};

// A refusal as the driver raises it.
inline FalhaECF ErroMecaf(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Erro retornado pela Impressora: Mecaf\n\n") + texto};
}

}  // namespace ecfteste
