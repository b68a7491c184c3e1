// The emulated NCR printer itself, where a fault of it would mislead every driver test: raw bytes
// written on its pseudo-terminal and answered byte for byte. Packets and replies are written by hand
// from the protocol's tables: SOH, SEQ, CMD, N, the parameters each ended by "\", CHK (the sum from
// SEQ on, modulo 256); the reply SOH, SEQ, CMD, LEN (low byte first), DATA, CHK; a refusal CAN, two
// bytes, group, code.
#include "EmuladorNCR.h"
#include "PontaECF.h"
#include "ProgramaEmulador.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_ncr {

using ecfteste::EmuladorNCR;
using ecfteste::FalhaNCR;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// A packet with its parameters, each ended by "\".
QByteArray pacote(quint8 seq, quint8 cmd, const QList<QByteArray>& params = {})
{
    QByteArray bloco;
    for (const QByteArray& p : params)
        bloco += p + '\\';
    QByteArray q;
    q += char(seq);
    q += char(cmd);
    q += char(bloco.size());
    q += bloco;
    unsigned s = 0;
    for (const char c : q)
        s += quint8(c);
    return '\x01' + q + char(s & 0xFF);
}

bool respostaInteira(const QByteArray& r)
{
    if (r.isEmpty())
        return false;
    if (r.at(0) == '\x01')
        return r.size() >= 6 && r.size() >= 6 + (quint8(r.at(3)) | (quint8(r.at(4)) << 8));
    if (r.at(0) == '\x18')
        return r.size() >= 5;
    return true;
}

struct Ponta : ecfteste::PontaECF {
    explicit Ponta(const QString& caminho) : PontaECF(caminho, B115200) {}
    QByteArray um(const QByteArray& q)
    {
        enviar(q);
        return lerAte([](const QByteArray& r) { return !r.isEmpty(); });
    }
    QByteArray enq()
    {
        enviar(QByteArray(1, '\x05'));
        return lerAte(respostaInteira);
    }
};

class EmuladorNCRTeste : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString arquivo() const { return tmp.filePath(QStringLiteral("ncr.ini")); }
};

TEST_F(EmuladorNCRTeste, SincronismoPacoteEConsultaByteAByte)
{
    EmuladorNCR emu(9, arquivo());
    emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 11, 12));
    Ponta p(emu.caminho());

    EXPECT_EQ(p.um(hex("16")), hex("16 00"));
    // Command 12 with sequence 2: no parameters, the check byte 2 + 12 + 0.
    EXPECT_EQ(p.um(hex("01 02 0C 00 0E")), hex("06"));
    const QByteArray dados = "201226" "101112" "0";
    unsigned s = 0x02 + 0x0C + 13;
    for (const char c : dados)
        s += quint8(c);
    EXPECT_EQ(p.enq(), hex("01 02 0C 0D 00") + dados + char(s & 0xFF));
    // The next synchronisation gives the last sequence taken.
    EXPECT_EQ(p.um(hex("16")), hex("16 02"));
}

TEST_F(EmuladorNCRTeste, ChecagemErradaRepeticaoERecusa)
{
    EmuladorNCR emu(9, arquivo());
    Ponta p(emu.caminho());

    // A wrong check byte: NAK, and nothing runs.
    EXPECT_EQ(p.um(hex("01 05 15 00 00")), hex("15"));
    // Opening a receipt, then the same packet again (its ACK taken as lost): taken once.
    const QByteArray abre = pacote(6, 21, {"4"});
    EXPECT_EQ(abre, hex("01 06 15 02 34 5C AD"));
    EXPECT_EQ(p.um(abre), hex("06"));
    EXPECT_EQ(p.um(abre), hex("06"));
    EXPECT_EQ(emu.executados(), QList<quint8>{21});
    EXPECT_EQ(emu.estado().COO, 1);
    // Another receipt while one is open: CAN, the sequence and command, group 12 code 4.
    EXPECT_EQ(p.um(pacote(7, 21, {"4"})), hex("06"));
    EXPECT_EQ(p.enq(), hex("18 07 15 0C 04"));
    // The subtotal of the open receipt: eighteen digits in cents.
    EXPECT_EQ(p.um(pacote(8, 70, {"95"})), hex("06"));
    EXPECT_EQ(p.enq().mid(5, 18), QByteArray(18, '0'));
}

TEST_F(EmuladorNCRTeste, OcupadoEFalhasRoteirizadas)
{
    EmuladorNCR emu(9, arquivo());
    Ponta p(emu.caminho());

    emu.tempestadeDC1(2);
    EXPECT_EQ(p.um(hex("16")), hex("11"));
    EXPECT_EQ(p.um(pacote(1, 7)), hex("11"));
    EXPECT_TRUE(emu.executados().isEmpty());
    EXPECT_EQ(p.um(pacote(1, 7)), hex("06"));
    emu.falharConsulta(7, FalhaNCR::dc1());
    EXPECT_EQ(p.um(hex("05")), hex("11"));
    // Number 1 in a field of three.
    EXPECT_EQ(p.enq(), hex("01 01 07 03 00 30 30 31 9C"));
    emu.falharPacote(0, FalhaNCR::nak());
    EXPECT_EQ(p.um(pacote(2, 7)), hex("15"));
    emu.falharPacote(0, FalhaNCR::recusa(21, 64));
    EXPECT_EQ(p.um(pacote(3, 7)), hex("06"));
    EXPECT_EQ(p.enq(), hex("18 03 07 15 40"));
}

// The harness's printer conditions on this wire: a script by command byte and parameters, busy polls
// as DC1 to ENQ, the paper, off line.
TEST_F(EmuladorNCRTeste, CondicoesDoHarness)
{
    EmuladorNCR emu(9, arquivo());
    Ponta p(emu.caminho());

    emu.roteirizar(QByteArray("\x46") + "98\\", EmuladorNCR::RespostaRoteiro::com(hex("18 01 46 0C 0F")));
    EXPECT_EQ(p.um(pacote(1, 70, {"98"})), hex("06"));
    EXPECT_EQ(p.enq(), hex("18 01 46 0C 0F"));
    // Garbage before the printer's own reply, then two busy polls.
    emu.roteirizar(QByteArray(1, '\x07'), EmuladorNCR::RespostaRoteiro::comLixo("ZZ"));
    EXPECT_EQ(p.um(pacote(2, 7)), hex("06"));
    EXPECT_EQ(p.enq(), "ZZ" + hex("01 02 07 03 00 30 30 31 9D"));
    EXPECT_EQ(p.um(pacote(3, 7)), hex("06"));
    emu.ocupar(2);
    EXPECT_EQ(p.um(hex("05")), hex("11"));
    EXPECT_EQ(p.um(hex("05")), hex("11"));
    EXPECT_EQ(p.enq(), hex("01 03 07 03 00 30 30 31 9E"));

    // Paper low shows in command 66; out of paper refuses what prints.
    emu.definirPapel(EmuladorNCR::Papel::Pouco);
    EXPECT_EQ(p.um(pacote(4, 66)), hex("06"));
    EXPECT_EQ(p.enq().mid(5, 1), QByteArray("1"));
    emu.definirPapel(EmuladorNCR::Papel::Acabou);
    EXPECT_EQ(p.um(pacote(5, 21, {"4"})), hex("06"));
    EXPECT_EQ(p.enq(), hex("18 05 15 15 40"));
    EXPECT_EQ(emu.estado().COO, 0);

    emu.definirForaDeLinha(true);
    p.enviar(hex("16"));
    EXPECT_TRUE(p.ler(300).isEmpty());
}

// The sale and its counters live in the file: a printer started again on it knows the open receipt.
TEST_F(EmuladorNCRTeste, CupomAbertoNoArquivoDeEstado)
{
    {
        EmuladorNCR emu(9, arquivo());
        emu.estado().aliquotas.insert(1, {plat::Decimal(18), false});
        Ponta p(emu.caminho());
        EXPECT_EQ(p.um(pacote(1, 21, {"4"})), hex("06"));
        EXPECT_EQ(p.um(pacote(2, 30, {"1", "Cafe", "3", "UN", "0,333", "0,99", "1", "18,00"})), hex("06"));
        EXPECT_EQ(p.enq(), hex("01 02 1E 00 00 20"));
        // A total that is not quantity times price, truncated to the cent: 18/27.
        EXPECT_EQ(p.um(pacote(3, 30, {"2", "Pao", "3", "UN", "0,333", "1", "1", "18,00"})), hex("06"));
        EXPECT_EQ(p.enq(), hex("18 03 1E 12 1B"));
    }
    EmuladorNCR emu(9, arquivo());
    EXPECT_EQ(emu.estado().COO, 1);
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("01")), plat::Decimal::deTexto(u"0.99"));
    Ponta p(emu.caminho());
    EXPECT_EQ(p.um(hex("16")), hex("16 03"));
    EXPECT_EQ(p.um(pacote(4, 64)), hex("06"));
    EXPECT_EQ(p.enq().mid(5, 4), QByteArray("0402"));
    EXPECT_EQ(p.um(pacote(5, 70, {"95"})), hex("06"));
    EXPECT_EQ(p.enq().mid(5, 18), QByteArray("000000000000000099"));
}

TEST(EmuladorNCRPrograma, ModoNCR)
{
    QTemporaryDir tmp;
    QProcess programa;
    QString caminho;
    ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, "ncr", tmp.filePath(QStringLiteral("ncr.ini")), caminho));
    {
        Ponta p(caminho);
        EXPECT_EQ(p.um(hex("16")), hex("16 00"));
    }
    EXPECT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
}

}  // namespace tst_emulador_ncr
