// The emulated Urano printer itself, where a fault of it would mislead every driver test: commands
// written by hand on its pseudo-terminal (ESC "f" and the text) and its answers read byte for byte:
// one status byte, 21 data bytes after it for a register, the state letter alone for "23XXXXX"; a
// non-fiscal receipt and the Z in its state file; the fiscal memory returned as text.
#include "EmuladorUrano.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_urano {

using ecfteste::EmuladorUrano;

QByteArray cmd(const QByteArray& texto)
{
    return "\x1B" "f" + texto;
}

TEST(EmuladorUrano, StatusRegistroELetraDeEstado)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorUrano emu(9);
    ecfteste::PontaECF p(emu.caminho(), B9600);

    EXPECT_BYTES(p.trocar(cmd("23XXXXX")), "v");
    // The version register: "!" and 21 bytes, text left-aligned.
    EXPECT_BYTES(p.trocar(cmd("2497XXXXX")), "!01.05                ");
    // The first rate: "18,00" as the table holds it; the grand total with "." decimals, on the right.
    EXPECT_BYTES(p.trocar(cmd("2434XXXXX")), "!18,00                ");
    EXPECT_BYTES(p.trocar(cmd("2401XXXXX")), "!" + QByteArray(17, ' ') + "0.00");
    // A register the printer does not have, and a command it does not know: the status byte alone.
    EXPECT_BYTES(p.trocar(cmd("2499XXXXX")), "8");
    EXPECT_BYTES(p.trocar(cmd("99XXXXX")), "8");
    // An item with no receipt open.
    EXPECT_BYTES(p.trocar(cmd("050OPERADORXXXXX")), "5");
    // Noise before the frame is dropped; noise alone is not answered.
    EXPECT_BYTES(p.trocar("zz" + cmd("00XXXXX")), "!");
    EXPECT_BYTES(p.trocar(cmd("23XXXXX")), "w");
    p.enviar("lixo");
    EXPECT_BYTES(p.ler(300), "");
    EXPECT_EQ(emu.estado().COO, 1);
}

TEST(EmuladorUrano, VendaECupomAbertoNoArquivo)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("urano.ini"));
    // "01" + code (13) + description (66) + quantity (7) + price (9) + rate + unit + flag + "XXXXX":
    // 2 x 5,00 at the first rate ("00"), then 1,500 kg x 2,000 not taxed ("18").
    const QByteArray item1 = "01" + QByteArray("123").leftJustified(13, ' ') + QByteArray("PAO").leftJustified(66, ' ') +
                             "0000002" + "000000500" + "00" + "UN" + "0" + "XXXXX";
    const QByteArray item2 = "01" + QByteArray("9").leftJustified(13, ' ') + QByteArray("QUEIJO").leftJustified(66, ' ') +
                             "001,500" + "000002000" + "18" + "KG" + "2" + "XXXXX";
    {
        EmuladorUrano emu(9, arquivo);
        ecfteste::PontaECF p(emu.caminho(), B9600);
        for (const QByteArray& c : {QByteArray("00XXXXX"), item1, item2})
            EXPECT_BYTES(p.trocar(cmd(c)), "!") << c.constData();
        EXPECT_BYTES(p.trocar(cmd("2400XXXXX")), "!" + QByteArray(16, ' ') + "13.00");
    }
    // Started again on its file, the open receipt is still there and can be paid and closed.
    EmuladorUrano emu(9, arquivo);
    EXPECT_EQ(emu.totalCupom(), plat::Decimal(13));
    ecfteste::PontaECF p(emu.caminho(), B9600);
    EXPECT_BYTES(p.trocar(cmd("0400" + QByteArray(17, ' ') + "00000002000" + "0" + "XXXXX")), "!");
    EXPECT_BYTES(p.trocar(cmd("050OPERADORXXXXX")), "!");
    EXPECT_EQ(emu.estado().estado, estLivre);
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("00")), plat::Decimal(10));
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("N1")), plat::Decimal(3));
    // The change (7,00) comes out of the cash taken.
    EXPECT_EQ(emu.estado().formasPagamento.value(0).total, plat::Decimal(13));
    EXPECT_BYTES(p.trocar(cmd("2452XXXXX")), "!" + QByteArray(16, ' ') + "13.00");
}

TEST(EmuladorUrano, NaoFiscalEReducaoZNoArquivo)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("urano.ini"));
    {
        EmuladorUrano emu(9, arquivo);
        ecfteste::PontaECF p(emu.caminho(), B9600);
        // "41" + voucher + 20 blanks + value (9) opens the receipt; a fiscal item has no place in it.
        EXPECT_BYTES(p.trocar(cmd("4100" + QByteArray(20, ' ') + "000001500XXXXX")), "!");
        EXPECT_BYTES(p.trocar(cmd("23XXXXX")), "w");
        EXPECT_BYTES(p.trocar(cmd("01" + QByteArray("1").leftJustified(13, ' ') + QByteArray(66, 'X') + "0000001" +
                                  "000000100" + "00" + "UN" + "0" + "XXXXX")),
                     "4");
        EXPECT_BYTES(p.trocar(cmd("4109" + QByteArray(20, ' ') + "000000100XXXXX")), "d");
        EXPECT_BYTES(p.trocar(cmd("0400" + QByteArray(17, ' ') + "00000001500" + "0" + "XXXXX")), "!");
        EXPECT_BYTES(p.trocar(cmd("050OPERADORXXXXX")), "!");
        EXPECT_EQ(emu.estado().naoFiscais.value(0).total, plat::Decimal(15));
        EXPECT_EQ(emu.estado().grandeTotal, plat::Decimal());
        EXPECT_BYTES(p.trocar(cmd("111XXXXX")), "!");
        EXPECT_BYTES(p.trocar(cmd("111XXXXX")), "3");
        EXPECT_BYTES(p.trocar(cmd("23XXXXX")), "|");
    }
    // Started again on its file: the Z counted once, the day's totals zeroed, the day in the memory.
    EmuladorUrano emu(9, arquivo);
    EXPECT_EQ(emu.estado().CRZ, 1);
    EXPECT_EQ(emu.estado().naoFiscais.value(0).total, plat::Decimal());
    EXPECT_EQ(emu.estado().formasPagamento.value(0).total, plat::Decimal());
    EXPECT_EQ(emu.estado().outros.value(QStringLiteral("Urano.MF.0001")),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";2;0.00;0.00"));
}

TEST(EmuladorUrano, MemoriaFiscalEmTexto)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorUrano emu(9);
    emu.estado().outros.insert(QStringLiteral("Urano.MF.0001"), QStringLiteral("30/11/2026;4;50.00;50.00"));
    emu.estado().outros.insert(QStringLiteral("Urano.MF.0002"), QStringLiteral("01/12/2026;8;1234.50;1284.50"));
    ecfteste::PontaECF p(emu.caminho(), B9600);
    const QByteArray fim = "FIM DA LEITURA\r\n";
    // In pieces with pauses: read until the end of the text.
    p.enviar(cmd("16" + QByteArray("011226") + "311226" + "00000000" + "XXXXX"));
    EXPECT_BYTES(p.lerAte([&](const QByteArray& r) { return r.endsWith(fim); }),
                 "!LEITURA DA MEMORIA FISCAL\r\nPERIODO 01/12/26 A 31/12/26\r\n"
                 "CRZ 0002 01/12/26 COO 000008 VENDA BRUTA 1234,50 GT 1284,50\r\n" + fim);
    // Dates the wrong way round, the zeros field not zeros, a printed reading of reductions 0.
    EXPECT_BYTES(p.trocar(cmd("16" + QByteArray("311226") + "011226" + "00000000" + "XXXXX")), "[");
    EXPECT_BYTES(p.trocar(cmd("16" + QByteArray("011226") + "311226" + "0000000 " + "XXXXX")), "?");
    EXPECT_BYTES(p.trocar(cmd("161" + QByteArray(12, ' ') + "0000" + "0002" + "XXXXX")), "?");
    EXPECT_BYTES(p.trocar(cmd("160" + QByteArray("011226") + "311226" + QByteArray(8, ' ') + "XXXXX")), "!");
}

}  // namespace tst_emulador_urano
