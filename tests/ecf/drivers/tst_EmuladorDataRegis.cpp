// The emulated DataRegis printer itself, where a fault of it would mislead every driver test: raw
// frames written on its pseudo-terminal and the replies read byte for byte. Frames and replies are
// written by hand from the protocol's layouts.
#include "EmuladorDataRegis.h"
#include "PontaECF.h"
#include "ProgramaEmulador.h"

#include <Bytes.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Named, so the helpers meet no other test's in a unity build.
namespace tst_emulador_dataregis {

using ecfteste::EmuladorDataRegis;
using ecfteste::PontaECF;

// A reply up to its CR: "04 0D", "06 0D", or one record ending in CR.
QByteArray ateCR(PontaECF& p)
{
    return p.lerAte([](const QByteArray& r) { return r.endsWith('\r'); });
}

// A frame of a command (check: command, L and parameters).
QByteArray quadro(char seq, const QByteArray& comando)
{
    const QByteArray params = comando.mid(1);
    int soma = quint8(comando.at(0)) + int(params.size());
    for (const char b : params)
        soma += quint8(b);
    return QByteArray(1, '\xFE') + seq + comando.at(0) + char(params.size()) + params + char(soma % 256);
}

TEST(EmuladorDataRegis, IdentificacaoEmDoisRegistrosComEOT)
{
    EmuladorDataRegis emu(5, QString(), EmuladorDataRegis::Familia::V03);
    PontaECF p(emu.caminho());
    p.enviar(QByteArray::fromHex("FE02500153A4"));
    const QByteArray r1 = ateCR(p);
    // 08, FE, sequence, record 1, the echo "P", 120 bytes of data, a check, CR.
    ASSERT_EQ(r1.size(), 1 + 4 + 120 + 1 + 1);
    EXPECT_BYTES(r1.left(5), QByteArray::fromHex("08FE020150"));
    EXPECT_BYTES(r1.mid(5, 20), "01.03 001    DR1234 ");
    p.enviar("\x04");
    const QByteArray r2 = ateCR(p);
    ASSERT_EQ(r2.size(), 4 + 60 + 3);
    EXPECT_BYTES(r2.left(4), QByteArray::fromHex("FE020250"));
    EXPECT_BYTES(r2.right(2), "\x1A\r");
    EXPECT_BYTES(r2.mid(4 + 20, 18), "12.345.678/0001-95");
    // The family's own identification only.
    p.enviar(quadro(3, "l"));
    EXPECT_BYTES(ateCR(p), "\x06\r");
    p.enviar(quadro(4, "R"));
    EXPECT_BYTES(ateCR(p), QByteArray::fromHex("08FE040152") + "LSSNSI  " + char(0x1C) + "\x1A\r");
}

TEST(EmuladorDataRegis, QuadroComSomaErradaFicaSemResposta)
{
    EmuladorDataRegis emu(5);
    PontaECF p(emu.caminho());
    // "Y" is no command of the printer ("N" opens the drawer): refused, and "R" then reports I once.
    p.enviar(QByteArray::fromHex("FE01590059"));
    EXPECT_BYTES(ateCR(p), "\x06\r");
    // Noise, then a frame whose check is one off: nothing comes back.
    p.enviar(QByteArray("\x13\x99") + QByteArray::fromHex("FE0252000053"));
    EXPECT_TRUE(p.ler(300, 100).isEmpty());
    p.enviar(quadro(3, "R"));
    EXPECT_BYTES(ateCR(p).mid(5, 8), "LSSNSI  ");
    // Counted once the next reply is in: a busy machine's emulator thread may not have read the
    // refused frame before the quiet wait above ended.
    EXPECT_EQ(emu.quadrosRecusados(), 1);
    p.enviar(quadro(4, "R"));
    EXPECT_BYTES(ateCR(p).mid(5, 8), "LSSNSK  ");
    // A wrong echo when asked.
    emu.trocarEco();
    p.enviar(quadro(5, "R"));
    EXPECT_BYTES(ateCR(p).left(5), QByteArray::fromHex("08FE050172"));
}

// An item opens the receipt; the state file carries it to an emulator started again.
TEST(EmuladorDataRegis, CupomNoArquivoDeEstado)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("dataregis.txt"));
    const QByteArray item = "A" + QByteArray("000012 001 CAFE").leftJustified(36, ' ') + "00" "002000" "000000350" "1000" "01";
    {
        EmuladorDataRegis emu(5, arquivo, EmuladorDataRegis::Familia::V05);
        PontaECF p(emu.caminho());
        p.enviar(quadro(1, item));
        EXPECT_BYTES(ateCR(p), "\x04\r");
        p.enviar(quadro(2, "C"));
        // 2 × 3.50 less 10 %.
        EXPECT_BYTES(ateCR(p).mid(5, 15), "S00000000000630");
        // Without a unit on a 05 printer: refused with U.
        p.enviar(quadro(3, item.chopped(2)));
        EXPECT_BYTES(ateCR(p), "\x06\r");
        p.enviar(quadro(4, "R"));
        EXPECT_BYTES(ateCR(p).mid(5, 6), "VSSNSU");
    }
    EmuladorDataRegis emu(5, arquivo, EmuladorDataRegis::Familia::V03);
    EXPECT_EQ(emu.familia(), EmuladorDataRegis::Familia::V05);
    ASSERT_EQ(emu.cupom().itens.size(), 1);
    EXPECT_EQ(emu.cupom().total(), plat::Decimal::deMantissa(630, 2));
    EXPECT_EQ(emu.estado().COO, 1);
    PontaECF p(emu.caminho());
    p.enviar(quadro(1, "D00" "00000000001000"));
    EXPECT_BYTES(ateCR(p), "\x04\r");
    EXPECT_FALSE(emu.cupom().aberto);
    p.enviar(quadro(2, "C"));
    EXPECT_BYTES(ateCR(p).mid(5, 15), "S00000000000000");
}

TEST(EmuladorDataRegis, ProgramaNoModoDataRegis)
{
    QTemporaryDir dir;
    QProcess programa;
    QString caminho;
    ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, "dataregis-03", dir.filePath(QStringLiteral("e.txt")), caminho));
    {
        PontaECF p(caminho);
        p.enviar(quadro(1, "PS"));
        EXPECT_BYTES(ateCR(p).mid(5, 5), "01.03");
    }
    EXPECT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
}

}  // namespace tst_emulador_dataregis
