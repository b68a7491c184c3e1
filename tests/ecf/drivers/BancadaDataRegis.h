#pragma once
// A DataRegis driver on the emulated printer, for the driver's tests: the program's folder (where
// the driver keeps its state file) and the emulator's fiscal memory in a temporary folder, the line
// taken as on, a TimeOut of 1 second, no retry questions, and the log in the folder. With `relogio`
// every pause of the driver passes at once on the program's clock and is recorded; a test of
// silence goes without it (the reply's deadline runs on the machine's clock then).
#include "DonoECFTeste.h"
#include "EmuladorDataRegis.h"
#include "RelogioECF.h"

#include <VOZaDevice.h>
#include <VOZaECFDataRegis.h>

#include <PastaPrograma.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace ecfteste {

struct BancadaDataRegis {
    explicit BancadaDataRegis(EmuladorDataRegis::Familia familia = EmuladorDataRegis::Familia::V05, bool relogioManual = true)
        : emu(5, pasta.filePath(QStringLiteral("memoria.txt")), familia), dono(emu.porta())
    {
        if (relogioManual)
            relogio.emplace();
        plat::DefinirPastaPrograma(pasta.path() + QLatin1Char('/'));
        emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
        novoDriver();
    }
    ~BancadaDataRegis()
    {
        ecf.reset();
        plat::DefinirPastaPrograma(QString());
    }

    // A driver object of its own, as after a restart of the program (the previous one is gone);
    // of a test's subclass when it names one.
    template <class Driver = TVOZaECFDataRegis>
    Driver* novoDriver()
    {
        ecf.reset();
        auto novo = std::make_unique<Driver>(&dono);
        Driver* r = novo.get();
        ecf = std::move(novo);
        dono.driver = ecf.get();
        dono.device()->LinhasModemAtivas = true;
        ecf->SetTimeOut(1);
        ecf->SetRetentar(false);
        ecf->SetArqLOG(pasta.filePath(QStringLiteral("ecf.log")));
        return r;
    }
    QByteArray log() const
    {
        QFile f(pasta.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString arquivoDriver(const QString& numero = QStringLiteral("001")) const
    {
        return pasta.filePath(QStringLiteral("VOZaECFDataRegis") + numero + QStringLiteral(".ini"));
    }

    QTemporaryDir pasta;
    std::optional<RelogioECF> relogio;
    EmuladorDataRegis emu;
    DonoECFTeste dono;
    std::unique_ptr<TVOZaECFDataRegis> ecf;
};

// A reply record as the printer sends it, the last of its reply: FE, three header bytes (the last
// the echo of the command), the data, a check byte, SUB, CR.
inline QByteArray RegistroDataRegis(char eco, const QByteArray& dados, bool ultimo = true)
{
    return QByteArray("\xFE\x01\x01", 3) + eco + dados + char(0x55) + (ultimo ? QByteArray("\x1A\r") : QByteArray("\r"));
}

}  // namespace ecfteste
