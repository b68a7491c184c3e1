// The Sweda STX readings over the protocol on the emulated printer: the commands of each reading
// as they reach the printer, and the text of the reading blocks (runs of one character compressed,
// the em dash made a hyphen) in place of what the lines held.
#include "BancadaSwedaSTX.h"

#include <Bytes.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace tst_swedastx_leituras {

using ecfteste::BancadaSwedaSTX;

class SwedaSTXLeituras : public ::testing::Test {
protected:
    SwedaSTXLeituras() { b.ativar(); }
    BancadaSwedaSTX b;
};

TEST_F(SwedaSTXLeituras, ComandosDasLeituras)
{
    const QDateTime d1(QDate(2024, 3, 1), QTime(0, 0)), d2(QDate(2024, 3, 11), QTime(0, 0));
    QStringList l;
    b.ecf.LeituraMemoriaFiscal(1, 100, false);
    b.ecf.LeituraMemoriaFiscal(d1, d2, true);
    b.ecf.LeituraMemoriaFiscalSerial(1, 100, l, false);
    b.ecf.LeituraMemoriaFiscalSerial(d1, d2, l, true);
    b.ecf.LeituraMFDSerial(15, 320, l, {});
    b.ecf.LeituraMFDSerial(d1, d2, l, {});
    b.ecf.LeituraXSerial(l);
    std::vector<QByteArray> enviados;
    for (const QByteArray& c : b.comandos())
        if (!c.startsWith("34"))
            enviados.push_back(c);
    EXPECT_EQ(enviados, (std::vector<QByteArray>{
                            "17|1|100|C",
                            "18|01/03/2024|11/03/2024|S",
                            "17|1|100|C|TXT|CPWIN",
                            "18|01/03/2024|11/03/2024|S|TXT||CPWIN",
                            "44|15|320||TXT|CPWIN",
                            "45|01/03/2024|11/03/2024|TXT|CPWIN",
                            "15|TXT|CPWIN",
                        }));
}

TEST_F(SwedaSTXLeituras, TextoDosBlocosDeLeitura)
{
    // Several reading blocks, a run of 40 "=" compressed by the printer, an em dash (0x97).
    const QByteArray texto = "LEITURA X\r\n" + QByteArray(40, '=') + "\r\nCAIXA \x97 01\r\nFIM\r\n";
    b.emu.leitura(texto, 16);
    QStringList linhas{QStringLiteral("ANTERIOR")};
    b.ecf.LeituraXSerial(linhas);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), QString(40, QLatin1Char('=')),
                                   QStringLiteral("CAIXA - 01"), QStringLiteral("FIM")}));
    // A reading with no text leaves no lines.
    b.emu.leitura(QByteArray());
    b.ecf.LeituraMFDSerial(1, 2, linhas, {});
    EXPECT_TRUE(linhas.isEmpty());
}

}  // namespace tst_swedastx_leituras
