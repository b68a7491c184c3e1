// The emulated ICash printer itself, where a fault of it would mislead every driver test: raw bytes
// written on its pseudo-terminal and answered byte for byte. Frames are written by hand from the
// protocol's table: STX, the command, ETX, the sum of STX to ETX in two bytes (high first); a reply
// ST1, ST2 and, with data, STX, two bytes, the data, ETX and its two check bytes.
#include "EmuladorICash.h"
#include "PontaECF.h"
#include "ProgramaEmulador.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_icash {

using ecfteste::EmuladorICash;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

QByteArray quadro(const QByteArray& cmd)
{
    QByteArray q = '\x02' + cmd + '\x03';
    unsigned s = 0;
    for (const char c : q)
        s += quint8(c);
    return q + char((s >> 8) & 0xFF) + char(s & 0xFF);
}

struct Ponta : ecfteste::PontaECF {
    explicit Ponta(const QString& caminho) : PontaECF(caminho, B9600) {}
    // ACK and a reply of two bytes.
    QByteArray curta(const QByteArray& q)
    {
        enviar(q);
        return lerAte([](const QByteArray& r) { return r.size() >= 3 || r == QByteArray(1, '\x15'); });
    }
    QByteArray longa(const QByteArray& q)
    {
        enviar(q);
        return lerAte([](const QByteArray& r) {
            const qsizetype etx = r.indexOf('\x03', 4);
            return etx > 0 && r.size() >= etx + 3;
        });
    }
};

class EmuladorICashTeste : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString arquivo() const { return tmp.filePath(QStringLiteral("icash.estado")); }
};

TEST_F(EmuladorICashTeste, QuadroRespostaEChecagemByteAByte)
{
    EmuladorICash emu(13, arquivo());
    emu.identidade.versao = "01.05.00";
    Ponta p(emu.caminho());

    // "10": 02 31 30 03 00 66, acknowledged, then ST1 "0" and a blank ST2.
    EXPECT_EQ(p.curta(hex("02 31 30 03 00 66")), hex("06 30 20"));
    // "67089": the version between STX, the command's first two characters, and ETX.
    const QByteArray r = p.longa(quadro("67089"));
    QByteArray corpo = QByteArray("\x02") + "67" + "01.05.00" + '\x03';
    unsigned s = 0;
    for (const char c : corpo)
        s += quint8(c);
    EXPECT_EQ(r, QByteArray("\x06\x30\x20") + corpo + char(s >> 8) + char(s & 0xFF));
    p.enviar(hex("06"));

    // A wrong check: NAK, nothing runs.
    emu.limparComandos();
    EXPECT_EQ(p.curta(hex("02 31 30 03 00 67")).left(1), hex("15"));
    EXPECT_TRUE(emu.comandos().isEmpty());
    // An unknown command: "$"; garbage before the frame is skipped.
    EXPECT_EQ(p.curta("xy" + quadro("99")), hex("06 30 24"));
    EXPECT_EQ(emu.comandos(), QList<QByteArray>{"99"});
}

TEST_F(EmuladorICashTeste, RespostaReenviadaAoNAKEFalhasProprias)
{
    EmuladorICash emu(13, arquivo());
    Ponta p(emu.caminho());
    const QByteArray primeira = p.longa(quadro("67089"));
    // NAK: the same reply once more, without the ACK of the frame.
    EXPECT_EQ(p.longa(hex("15")), primeira.mid(1));
    p.enviar(hex("06"));

    // Its low check byte wrong, then right again after the NAK.
    emu.corromperRespostas(1);
    const QByteArray errada = p.longa(quadro("67089"));
    EXPECT_NE(errada.right(1), primeira.right(1));
    EXPECT_EQ(p.longa(hex("15")), primeira.mid(1));
    p.enviar(hex("06"));

    // Frames answered NAK by the printer and left unanswered: the command does not run.
    emu.limparComandos();
    emu.responderAoQuadro('\x15', 1);
    EXPECT_EQ(p.curta(quadro("200")).left(1), hex("15"));
    emu.responderAoQuadro(0, 1);
    p.enviar(quadro("200"));
    EXPECT_TRUE(p.ler(500, 100).isEmpty());
    EXPECT_TRUE(emu.comandos().isEmpty());
    EXPECT_FALSE(emu.cupomAberto());
}

TEST_F(EmuladorICashTeste, CupomAbertoNoArquivoDeEstado)
{
    {
        EmuladorICash emu(13, arquivo());
        emu.estado().aliquotas[1] = {plat::Decimal(18), false};
        emu.estado().formasPagamento[1] = {QStringLiteral("DINHEIRO"), plat::Decimal(), false};
        Ponta p(emu.caminho());
        EXPECT_EQ(p.curta(quadro("200")), hex("06 31 20"));
        const QByteArray item = "21" + QByteArray("7890").leftJustified(14, ' ') + QByteArray("CAFE").leftJustified(28, ' ') +
                                "0001500" + "UN " + "00000250" + "2" + "T18,00%";
        const QByteArray r = p.longa(quadro(item));
        EXPECT_EQ(r.mid(0, 6), QByteArray("\x06\x32\x20\x02" "21"));
        EXPECT_EQ(r.mid(6, 3), "001");
        p.enviar(hex("06"));
        // 1.5 × 2.50 = 3.75, in register "2E" characters 1-14.
        const QByteArray s = p.longa(quadro("2E"));
        EXPECT_EQ(s.mid(6, 14), "00000000000375");
        p.enviar(hex("06"));
    }
    // Started again on the same file: the receipt is still open, and takes its payment and close.
    EmuladorICash emu(13, arquivo());
    EXPECT_TRUE(emu.cupomAberto());
    Ponta p(emu.caminho());
    EXPECT_EQ(p.curta(quadro("17")), hex("06 32 2C"));
    EXPECT_EQ(p.curta(quadro("2201" "0000000000500")), hex("06 35 20"));
    EXPECT_EQ(p.curta(quadro("17")), hex("06 30 20"));
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo());
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), plat::Decimal::deTexto(u"3.75"));
    EXPECT_EQ(e.formasPagamento.value(1).total, plat::Decimal(5));
}

TEST_F(EmuladorICashTeste, LeituraSerialEReducaoZNoArquivo)
{
    {
        ecfteste::EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2024, 3, 14), QTime(22, 0, 0));
        e.diaMovimento = e.relogio.date();
        e.totais[QStringLiteral("T01")] = plat::Decimal(10);
        e.vendaBruta = plat::Decimal(10);
        e.grandeTotal = plat::Decimal(110);
        e.gravar(arquivo());
    }
    EmuladorICash emu(13, arquivo());
    Ponta p(emu.caminho());
    // The clock register: day, month, year, hour, minutes, seconds run together.
    EXPECT_EQ(p.longa(quadro("67081")).mid(6, 14), "14032024220000");
    p.enviar(hex("06"));

    // "7213": the clock set 3 seconds back, the day closed into the fiscal memory.
    EXPECT_EQ(p.curta(quadro("7213")), hex("06 30 20"));
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo());
    EXPECT_EQ(e.relogio, QDateTime(QDate(2024, 3, 14), QTime(21, 59, 57)));
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.grandeTotal, plat::Decimal(110));
    EXPECT_EQ(e.outros.value(QStringLiteral("ICash.MF.0001")), QStringLiteral("14/03/2024;10;110"));
    // The same day again: "C", the day's Z already made.
    EXPECT_EQ(p.curta(quadro("7200")), hex("06 30 43"));

    // "660" in the serial data layout: ST1, ST2, STX, "66", the text, form feed, ST1 and ST2, and
    // no check for the driver to answer: the next frame is taken at once.
    p.enviar(quadro("660"));
    const QByteArray r = p.lerAte([](const QByteArray& b) { return b.size() > 4 && b.at(b.size() - 3) == '\x0C'; });
    EXPECT_EQ(r, QByteArray("\x06" "0 \x02" "66" "MEMORIA FISCAL\r\n" "CRZ 0001 14/03/2024 VENDA BRUTA 10,00 GT 110,00\r\n"
                            "\x0C" "0 "));
    EXPECT_EQ(p.curta(quadro("10")), hex("06 30 20"));
}

TEST(EmuladorICashPrograma, ModoIcash)
{
    QTemporaryDir tmp;
    QProcess programa;
    QString caminho;
    ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, "icash", tmp.filePath(QStringLiteral("icash.ini")), caminho));
    {
        Ponta p(caminho);
        EXPECT_EQ(p.curta(hex("02 31 30 03 00 66")), hex("06 30 20"));
    }
    EXPECT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
}

}  // namespace tst_emulador_icash
