#pragma once
// While it lives, every "COM1" … "COM64" leads to a path that does not exist, so a port search of a
// test opens nothing of the machine's (most have a real /dev/ttyS0 behind COM1); an emulator made
// afterwards maps its own port over it. The defaults come back at the end.
#include <VOZaDevice.h>

namespace ecfteste {

struct PortasCOMIsoladas {
    PortasCOMIsoladas()
    {
        for (int n = 1; n <= 64; ++n)
            TVOZaDevice::DefinirCaminhoCOM(n, QStringLiteral("/nao-existe/kestrunova-tty%1").arg(n));
    }
    ~PortasCOMIsoladas() { TVOZaDevice::RestaurarCaminhosPadrao(); }
    PortasCOMIsoladas(const PortasCOMIsoladas&) = delete;
    PortasCOMIsoladas& operator=(const PortasCOMIsoladas&) = delete;
};

}  // namespace ecfteste
