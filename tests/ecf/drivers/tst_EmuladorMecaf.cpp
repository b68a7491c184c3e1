// The emulated Mecaf printer itself, where a fault of it would mislead every driver test: raw frames
// written on its pseudo-terminal and answered byte for byte. Frames are written by hand from the
// protocol: STX, ESC, "$", the command, ETX; a reply is STX, "+" or "-", the result, ETX.
#include "EmuladorMecaf.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_mecaf {

using ecfteste::EmuladorMecaf;

QByteArray quadro(const QByteArray& cmd)
{
    return QByteArray("\x02\x1b$") + cmd + "\x03";
}

QByteArray resposta(const QByteArray& r)
{
    return "\x02" + r + "\x03";
}

// One whole reply (up to its ETX), or what came in 1.5 s.
QByteArray ateETX(ecfteste::PontaECF& p)
{
    return p.lerAte([](const QByteArray& r) { return r.endsWith('\x03'); }, 1500);
}

QByteArray trocar(ecfteste::PontaECF& p, const QByteArray& cmd)
{
    p.enviar(quadro(cmd));
    return ateETX(p);
}

TEST(EmuladorMecaf, StatusRelogioRegistrosEErros)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorMecaf emu(9);
    emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7));
    ecfteste::PontaECF p(emu.caminho(), B9600);

    p.enviar(QByteArray::fromHex("02 1B 24 33 32 03"));
    EXPECT_BYTES(ateETX(p), resposta("+00000000000000"));
    EXPECT_BYTES(trocar(p, "33"), resposta("+000020/12/26 09:05:07"));
    EXPECT_BYTES(trocar(p, "34M47"), resposta("+00000301000"));
    EXPECT_BYTES(trocar(p, "34M41"), resposta("+0000000000"));
    // Rate table: 18.00, 12.00, 5.00 at positions 1-3, the service one in the mask's L byte.
    EXPECT_BYTES(trocar(p, "30"), resposta("+0000" + QByteArray("0000180012000500") + QByteArray(48, '0')));
    EXPECT_BYTES(trocar(p, "34M86"), resposta("+0000000008"));
    // Garbage before a frame is dropped; a header that is not ESC "$" and an unknown command are
    // refused with their codes.
    p.enviar(QByteArray("\x11\xff", 2));
    EXPECT_BYTES(trocar(p, "99"), resposta("-000002"));
    p.enviar(QByteArray("\x02\x1b#32\x03"));
    EXPECT_BYTES(ateETX(p), resposta("-000001"));
}

TEST(EmuladorMecaf, VendaNoArquivoDeEstadoEPapel)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("mecaf.ini"));
    {
        EmuladorMecaf emu(9, arquivo);
        ecfteste::PontaECF p(emu.caminho(), B9600);
        EXPECT_BYTES(trocar(p, "10"), resposta("+000000"));
        // 2 × 10.50 at 18%, 1.25 off; "G" price mark, 6-digit quantity of the newer family.
        EXPECT_BYTES(trocar(p, "11-00200000000001050T01&000000000000125UN" + QByteArray("123          ") + "0" +
                                   QByteArray("COCA").leftJustified(20, ' ')),
                     resposta("+000000"));
        EXPECT_BYTES(trocar(p, "34M96"), resposta("+0000000000000001975"));
        EXPECT_BYTES(trocar(p, "06&000000000000000"), resposta("+000000"));
        EXPECT_BYTES(trocar(p, "32"), resposta("+00000100000010"));
        // Closing before the whole amount is paid is refused.
        EXPECT_BYTES(trocar(p, "08S001\n"), resposta("-000058"));
        EXPECT_BYTES(trocar(p, "0700000000000002000"), resposta("+000000"));
        EXPECT_BYTES(trocar(p, "34M97"), resposta("+0000000000000000025"));
        emu.definirPapel(EmuladorMecaf::Papel::Pouco);
        EXPECT_BYTES(trocar(p, "08S001\n"), resposta("+000001"));
        // Readings never carry the paper's code.
        EXPECT_BYTES(trocar(p, "34M41"), resposta("+0000000001"));
        emu.definirPapel(EmuladorMecaf::Papel::Acabou);
        EXPECT_BYTES(trocar(p, "10"), resposta("-000033"));
    }
    // Started again on the same file, the printer carries on from what the sale left.
    EmuladorMecaf emu(9, arquivo);
    EXPECT_EQ(emu.estado().COO, 1);
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("T01")), plat::Decimal::deMantissa(1975, 2));
    EXPECT_EQ(emu.estado().formasPagamento.value(0).total, plat::Decimal::deMantissa(1975, 2));
    EXPECT_EQ(emu.estado().estado, estLivre);
}

TEST(EmuladorMecaf, CupomAbertoSobreviveAoReinicioECancelamentoSemItens)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("mecaf.ini"));
    {
        EmuladorMecaf emu(9, arquivo);
        ecfteste::PontaECF p(emu.caminho(), B9600);
        EXPECT_BYTES(trocar(p, "10"), resposta("+000000"));
        // A receipt without items cannot be cancelled.
        EXPECT_BYTES(trocar(p, "14"), resposta("-000051"));
        EXPECT_BYTES(trocar(p, "11-00100000000000001NN%0000  00000        0" + QByteArray(20, 'X')),
                     resposta("+000000"));
    }
    EmuladorMecaf emu(9, arquivo);
    EXPECT_EQ(emu.totalCupom(), plat::Decimal::deMantissa(1, 2));
    ecfteste::PontaECF p(emu.caminho(), B9600);
    EXPECT_BYTES(trocar(p, "14"), resposta("+000000"));
    EXPECT_EQ(emu.estado().cancelamentos, plat::Decimal::deMantissa(1, 2));
    EXPECT_EQ(emu.estado().COO, 2);
}

}  // namespace tst_emulador_mecaf
