// The emulated Schalter printer itself, where a fault of it would mislead every driver test: frames
// written by hand on its pseudo-terminal (ESC "f", command, check byte bringing the sum to a
// multiple of 256; ESC "n", text, CR) and answered byte for byte.
#include "EmuladorSchalter.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_schalter {

using ecfteste::EmuladorSchalter;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

TEST(EmuladorSchalter, StatusSomaErradaEVendaNoArquivo)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("schalter.ini"));
    {
        EmuladorSchalter emu(7, arquivo, "3.10");
        ecfteste::PontaECF p(emu.caminho(), B9600);
        // 0xDF 0x20 0x20 with its check byte 0x60; the reply: ESC "f" DF, user 1, a blank, the
        // state letter "L", no flags, and the check byte (1B+66+DF+01+20+4C+00 = 0x1CD: 0x33).
        p.enviar(hex("1B 66 DF 20 20 60"));
        EXPECT_BYTES(p.ler(1500), hex("1B 66 DF 01 20 4C 00 33"));
        // A wrong check byte: 79, nothing done.
        p.enviar(hex("1B 66 01 92 00"));
        EXPECT_BYTES(p.ler(1500), hex("4F"));
        EXPECT_EQ(emu.estado().COO, 0);
        // Open (01 92, check 0xEC), then noise before a frame, which is ignored.
        p.enviar(hex("1B 66 01 92 EC"));
        EXPECT_BYTES(p.ler(1500), hex("00"));
        p.enviar("xyz" + hex("1B 6E") + "LINHA" + hex("0D"));
        EXPECT_BYTES(p.ler(1500), hex("00"));
    }
    EmuladorSchalter emu(7, arquivo);
    EXPECT_EQ(emu.estado().COO, 1);
    EXPECT_TRUE(emu.cupom().aberto);
    EXPECT_EQ(emu.firmware(), QByteArray("3.10"));
}

}  // namespace tst_emulador_schalter
