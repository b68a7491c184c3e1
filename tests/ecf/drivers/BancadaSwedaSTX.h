#pragma once
// The Sweda STX driver on its emulated printer, as the driver's tests use it: a pseudo-terminal
// behind "COM9", the printer's fiscal memory in a file of a folder of the test's own, the driver
// with a TimeOut of 1 second, no pause after a command and no retry question unless a test asks
// for one, and its log in that folder. The program's pauses of 100 ms or more pass at once.
#include "DonoECFTeste.h"
#include "EmuladorSwedaSTX.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "RelogioSemPausas.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFSwedaSTX.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "RelogioECF.h"

namespace ecfteste {

struct BancadaSwedaSTX {
    explicit BancadaSwedaSTX(char protocolo = 'F')
        : emu(9, tmp.filePath(QStringLiteral("sweda.ini"))), dono(emu.porta()), ecf(&dono)
    {
        emu.protocolo(protocolo);
        dono.driver = &ecf;
        // A pseudo-terminal has no DSR to raise: the line is taken as ready.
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
    // The commands the printer carried out, without the status polls of the print wait.
    std::vector<QByteArray> comandos() const { return emu.executados(); }
    // Every frame's text that reached the printer, status polls included.
    std::vector<QByteArray> quadros() const { return emu.comandos(); }

    QTemporaryDir tmp;
    PortasCOMIsoladas portas;
    testsupport::RelogioSemPausas relogio;
    RelogioInstalado instala{&relogio};
    EmuladorSwedaSTX emu;
    DonoECFTeste dono;
    TVOZaECFSwedaSTX ecf;
};

// The error of a printer's return code, as the driver raises it.
inline FalhaECF ErroSweda(const QString& codigo, const QString& mensagem)
{
    return {QStringLiteral("EVOZaECFSemResposta"),
            QStringLiteral("Erro retornado pela Impressora: SWEDA\r\n\r\nErro (%1) %2").arg(codigo, mensagem)};
}

}  // namespace ecfteste
