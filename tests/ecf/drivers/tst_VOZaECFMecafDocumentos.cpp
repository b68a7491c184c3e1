// The Mecaf documents besides the sale on the emulated printer: the non-fiscal item with its
// observation lines, X and Z with their time-outs, the report's close by register 84, summer time
// and rounding, the cheque's command, and the fiscal-memory readings printed and returned as text.
// Expected commands are written from the printer's tables.
#include "BancadaMecaf.h"

#include <gtest/gtest.h>

namespace tst_mecaf_documentos {

using ecfteste::BancadaMecaf;
using ecfteste::ErroMecaf;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

TEST(MecafDocumentos, ReducaoZLeituraXERelatorio)
{
    // The firmware that prints 40 columns.
    BancadaMecaf b("0302000");
    b.ativar();
    b.ecf.LeituraX();
    b.ecf.ReducaoZ(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    // The date given to the Z does not appear in its command, which is a plain 160.
    EXPECT_EQ(b.impressos(), (std::vector<QByteArray>{"150", "160"}));
    EXPECT_GE(b.ecf.tempoDe("150"), 40);
    EXPECT_GE(b.ecf.tempoDe("160"), 40);

    b.emu.limparComandos();
    b.ecf.AbreRelatorioGerencial(3);
    b.ecf.LinhaRelatorioGerencial("Relat\xf3rio\x01 do dia", 0);
    EXPECT_EQ(b.ecf.tempoDe("151"), 40);
    // The accented Latin-1 letter loses its accent and the control byte turns into a space, which
    // explains the two spaces. Neither changes the length, so the padding to this firmware's 40
    // columns holds.
    EXPECT_EQ(b.impressos().back(), "260" + QByteArray("Relatorio  do dia").leftJustified(40));
    b.ecf.FechaRelatorio();
    EXPECT_EQ(b.impressos().back(), "21");
    // Nothing open now: register 84 at 00 sends nothing.
    b.emu.limparComandos();
    // Pins the register's reply, whatever state the emulated printer is in. The close reads it
    // first and sends 21 only if it shows something open.
    b.emu.registrador(84, "00");
    b.ecf.FechaRelatorio();
    EXPECT_TRUE(b.impressos().empty());
    // The register claims an open document while the printer has none: the driver believes the
    // register, sends 21 and passes the printer's refusal on.
    b.emu.registrador(84, "04");
    EXPECT_EQ(falhaDe([&] { b.ecf.FechaRelatorio(); }), ErroMecaf(QStringLiteral("Necessário abrir cupom")));
    EXPECT_EQ(b.impressos(), (std::vector<QByteArray>{"21"}));
}

TEST(MecafDocumentos, ItemNaoFiscalComObservacao)
{
    BancadaMecaf b("0302000");
    b.ativar();
    b.ecf.AbreNaoFiscal(QString(), QString(), QString());
    b.ecf.RegistraItemNaoFiscal(QStringLiteral("16"), d("12.345"), QByteArray(100, 'x'));
    const auto c = b.impressos();
    // The four indexes below need this size. It also shows that only two observation lines go out:
    // 100 characters fill two lines of 40 and the last 20 are dropped.
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0], "22");
    // 12.345 is cut to 1234 cents, not rounded to 1235.
    EXPECT_EQ(c[1], "2316000000000001234&000000000000000");
    EXPECT_EQ(c[2], "260" + QByteArray(40, 'x'));
    EXPECT_EQ(c[3], "260" + QByteArray(40, 'x'));
    EXPECT_EQ(b.ecf.tempoDe("22"), 10);
    b.ecf.CancelaNaoFiscal();
    EXPECT_EQ(b.impressos().back(), "25");
}

TEST(MecafDocumentos, HorarioVeraoEArredondamento)
{
    BancadaMecaf b;
    b.ativar();
    b.ecf.MudaHorarioVerao(true);
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
    // Already on: the printer refuses.
    EXPECT_EQ(falhaDe([&] { b.ecf.MudaHorarioVerao(true); }),
              ErroMecaf(QStringLiteral("O relógio já está em horário de verão")));
    b.emu.limparComandos();
    // Without an argument the call inverts the present setting, which is on here, so it sends the
    // command that turns it off.
    b.ecf.MudaHorarioVerao();
    EXPECT_EQ(b.impressos(), (std::vector<QByteArray>{"27-"}));
    EXPECT_EQ(falhaDe([&] { b.ecf.MudaHorarioVerao(false); }),
              ErroMecaf(QStringLiteral("O relógio não está em horário de verão")));

    EXPECT_TRUE(b.ecf.GetArredonda());
    b.emu.limparComandos();
    b.ecf.MudaArredondamento(false);
    EXPECT_FALSE(b.ecf.GetArredonda());
    b.ecf.MudaArredondamento(true);
    EXPECT_TRUE(b.ecf.GetArredonda());
    // The whole exchange is fixed, readings included: 500 turns rounding off, 501 turns it on, and
    // one reading of register 84 follows each.
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"500", "34M84", "501", "34M84"}));

    b.emu.limparComandos();
    b.ecf.AbreGaveta();
    EXPECT_EQ(b.impressos(), (std::vector<QByteArray>{QByteArray("240\x14P")}));
}

TEST(MecafDocumentos, Cheque)
{
    BancadaMecaf b;
    b.ativar();
    b.ecf.ImprimeCheque(QStringLiteral("341"), d("1234.56"), QStringLiteral("José da Silva"), QStringLiteral("São Paulo"),
                        QDateTime(QDate(2024, 3, 5), QTime(10, 0)), QStringLiteral("Aluguel de março"));
    const QByteArray layout("$KH\n$\n$$($$K");
    // After the layout come 15 digits of cents, the payee in 80 columns, the city in 20, a "1",
    // the date as day, month and year, and the note without padding. Payee and city keep their
    // Latin-1 accents, while the note loses its cedilla.
    EXPECT_EQ(b.impressos(), (std::vector<QByteArray>{"011", "02" + layout + "000000000123456" +
                                                                 QByteArray("Jos\xe9 da Silva").leftJustified(80) +
                                                                 QByteArray("S\xe3o Paulo").leftJustified(20) + "1" +
                                                                 "050324" + "Aluguel de marco"}));
    EXPECT_EQ(b.ecf.tempoDe(b.impressos().back()), 10);
    EXPECT_FALSE(b.ecf.GetChequePronto());
    b.ecf.CancelaImpressaoCheque();
    EXPECT_EQ(b.impressos().back(), "04");
}

TEST(MecafDocumentos, LeiturasDaMemoriaFiscal)
{
    BancadaMecaf b;
    b.ativar();
    // The hours differ on purpose: only the dates may reach the command, as 010324 and 110324.
    const QDateTime ini(QDate(2024, 3, 1), QTime(8, 0)), fim(QDate(2024, 3, 11), QTime(20, 0));
    b.ecf.LeituraMemoriaFiscal(10, 20, false);
    // Reductions 10 to 20 and the days from 1 to 11 March are eleven units each, counting both
    // ends, and both printed readings wait 410. Returned as text, the same ranges wait 70.
    EXPECT_EQ(b.ecf.tempoDe("1800100020"), 410);
    b.ecf.LeituraMemoriaFiscal(ini, fim, true);
    EXPECT_EQ(b.ecf.tempoDe("17010324110324"), 410);

    // The length must be given because the text holds zero bytes, at which a plain literal would
    // end. It has to be counted again if the text changes.
    b.emu.leituraMemoriaFiscal(QByteArray("LEITURA\0DA MF\r\nZ 0010\0\0OK\nFIM\r\n", 31));
    // An old line that must be gone after the reading, since the list is replaced and not
    // extended.
    QStringList linhas{QStringLiteral("velha")};
    b.ecf.LeituraMemoriaFiscalSerial(10, 20, linhas, false);
    EXPECT_EQ(b.ecf.tempoDe("3700100020"), 70);
    // The first line keeps the "+0000" at the head of the reply. Zero bytes become spaces, a lone
    // line feed breaks a line as CR LF does, and the last break adds no empty line.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("+0000LEITURA DA MF"), QStringLiteral("Z 0010  OK"), QStringLiteral("FIM")}));
    b.ecf.LeituraMemoriaFiscalSerial(ini, fim, linhas, false);
    EXPECT_EQ(b.ecf.tempoDe("36010324110324"), 70);
    EXPECT_EQ(linhas.size(), 3);
}

}  // namespace tst_mecaf_documentos
