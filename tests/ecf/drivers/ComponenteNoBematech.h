#pragma once
// A fixture of this folder's component tests: the emulated Bematech with a detail memory, on a
// pseudo-terminal of its own and a state file the test prepares (the printer's clock stopped at
// 19/12/2026 14:00), and the fiscal-printer component active on it with the factory's Bematech driver.
#include "EmuladorBematech.h"
#include "PortasCOMIsoladas.h"

#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ecfteste {

class ComponenteNoBematech : public ::testing::Test {
protected:
    // Starts the emulator on "COM<numeroCOM>" over the prepared state and activates the component.
    void Ligar(int numeroCOM, const std::function<void(EstadoFiscalEmulado&)>& preparar = {})
    {
        ASSERT_TRUE(dir.isValid());
        const QString arquivo = dir.filePath(QStringLiteral("bematech.estado"));
        EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        if (preparar)
            preparar(e);
        e.gravar(arquivo);
        emu = std::make_unique<EmuladorBematech>(numeroCOM, EmuladorBematech::Protocolo::MFD, arquivo);
        RegistrarDriversECFFamilia1();
        ecf.SetModelo(ecfBematech);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.Ativar();
        emu->limparQuadros();
    }
    // The commands the printer got since the last limparQuadros(), without the status requests and
    // the register reads.
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> c;
        for (const QByteArray& q : emu->comandos())
            if (q.mid(1, 1) != "\x13" && q.mid(1, 1) != "#")
                c << q;
        return c;
    }

    PortasCOMIsoladas portas;
    QTemporaryDir dir;
    std::unique_ptr<EmuladorBematech> emu;
    TVOZaECF ecf;
};

}  // namespace ecfteste
