// The emulated Yanco printer itself, where a fault of it would mislead every driver test: raw frames
// written on its pseudo-terminal and answered byte for byte. Frames are written by hand from the
// protocol's table: STX, four sequence digits, the text, ETX, the byte sum high byte first; the reply
// STX, the sequence, two bytes, the data, ETX and its sum.
#include "BancadaYanco.h"
#include "PontaECF.h"
#include "ProgramaEmulador.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_yanco {

using ecfteste::EmuladorYanco;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

using yancoteste::comSoma;
using yancoteste::quadro;

// DC4 and a whole reply (ETX third from the end).
bool inteira(const QByteArray& r)
{
    return r.size() >= 12 && r.at(r.size() - 3) == '\x03';
}

struct Ponta : ecfteste::PontaECF {
    explicit Ponta(const QString& caminho) : PontaECF(caminho, B9600) {}
    QByteArray um(const QByteArray& q)
    {
        enviar(q);
        return lerAte(inteira);
    }
    // A lone control byte (NAK, or another in place of DC4).
    QByteArray controle(const QByteArray& q)
    {
        enviar(q);
        return lerAte([](const QByteArray& r) { return !r.isEmpty(); });
    }
    QByteArray dados(const QByteArray& q)
    {
        const QByteArray r = um(q);
        return r.size() >= 11 ? r.mid(8, r.size() - 11) : QByteArray();
    }
};

class EmuladorYancoTeste : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString arquivo() const { return tmp.filePath(QStringLiteral("yanco.ini")); }
};

TEST_F(EmuladorYancoTeste, QuadroERespostaByteAByte)
{
    EmuladorYanco emu(9, arquivo());
    emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 11, 12));
    Ponta p(emu.caminho());

    const QByteArray status = quadro("0001", "25");
    EXPECT_EQ(status, hex("02 30 30 30 31 32 35 03 01 2D"));
    const QByteArray r = p.um(status);
    ASSERT_EQ(r.size(), 1 + 1 + 4 + 2 + 50 + 3);
    EXPECT_EQ(r.left(8), hex("14 02 30 30 30 31 32 35"));
    EXPECT_EQ(r.mid(1), comSoma(r.mid(1, r.size() - 3)));
    const QByteArray d = r.mid(8, 50);
    EXPECT_EQ(d.at(2), '2');
    EXPECT_EQ(d.at(10), '0');
    EXPECT_EQ(d.mid(44, 6), QByteArray("201226"));

    EXPECT_EQ(p.dados(quadro("0002", "1FVOZa")), QByteArray("VOZA"));
    EXPECT_EQ(p.dados(quadro("0003", "34071")), QByteArray("20/12/26"));
    EXPECT_EQ(p.dados(quadro("0004", "34070")), QByteArray("10:11"));
    EXPECT_EQ(p.dados(quadro("0005", "99")), QByteArray("40"));
}

TEST_F(EmuladorYancoTeste, SomaErradaLixoERepeticao)
{
    EmuladorYanco emu(9, arquivo());
    Ponta p(emu.caminho());

    // A wrong sum: NAK, nothing runs.
    EXPECT_EQ(p.controle(hex("02 30 30 30 31 31 33 30 03 00 00")), hex("15"));
    EXPECT_EQ(emu.estado().COO, 0);
    // Garbage before the STX is skipped; the same frame twice runs once.
    const QByteArray abre = quadro("0002", "130");
    EXPECT_EQ(p.dados("xx" + abre), QByteArray("00"));
    EXPECT_EQ(p.dados(abre), QByteArray("00"));
    EXPECT_EQ(emu.estado().COO, 1);
    EXPECT_EQ(p.dados(quadro("0003", "130")), QByteArray("43"));
    // Another byte in place of DC4, and a reply of another sequence.
    emu.trocarDC4(1, 0x41);
    EXPECT_EQ(p.controle(quadro("0004", "25")), QByteArray("A"));
    emu.outraSequencia();
    EXPECT_EQ(p.um(quadro("0005", "25")).mid(1, 5), hex("02 30 30 30 36"));
}

// A sale, and the fiscal memory in its file: a printer started again knows the open receipt, and the
// closed one's totals.
TEST_F(EmuladorYancoTeste, VendaNoArquivoDeEstado)
{
    {
        EmuladorYanco emu(9, arquivo());
        Ponta p(emu.caminho());
        EXPECT_EQ(p.dados(quadro("0001", "130")), QByteArray("00"));
        // 2 at 1.50 under rate 01, the third character field as the driver lays it out.
        const QByteArray item = QByteArray("14") + "7891234567890" + QByteArray("001 CAFE").leftJustified(30, ' ') +
                                "000001500" "0002000" "000000003000" "01" "0";
        EXPECT_EQ(p.dados(quadro("0002", item)), QByteArray("00"));
        EXPECT_EQ(p.dados(quadro("0003", "34072")), QByteArray("000000000300"));
        // An untaxed code not programmed: "34".
        EXPECT_EQ(p.dados(quadro("0004", item.left(73) + "09" "0")), QByteArray("34"));
    }
    EmuladorYanco emu(9, arquivo());
    Ponta p(emu.caminho());
    EXPECT_EQ(p.dados(quadro("0005", "25")).at(10), '2');
    EXPECT_EQ(p.dados(quadro("0006", "1600" + QByteArray(168, ' '))), QByteArray("32"));
    EXPECT_EQ(p.dados(quadro("0007", "1501" "0000000003000")), QByteArray("00"));
    EXPECT_EQ(p.dados(quadro("0008", "1600" + QByteArray(168, ' '))), QByteArray("00"));
    EXPECT_EQ(p.dados(quadro("0009", "34054")), QByteArray("000000000300"));
    EXPECT_EQ(p.dados(quadro("0010", "25")).at(10), '1');
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("01")), plat::Decimal(3));
}

// The documents' refusals, each answered with its code and changing nothing; then a Z, and the
// fiscal memory in the file: a printer started again gives the new CRZ in its configuration block
// and the reduction in its serial reading.
TEST_F(EmuladorYancoTeste, DocumentosRecusasEMemoriaFiscal)
{
    {
        EmuladorYanco emu(9, arquivo());
        Ponta p(emu.caminho());
        const struct {
            QByteArray comando, codigo;
        } casos[] = {
            {"2A0" + QByteArray(46, ' '), "55"},
            {"2B0" + QByteArray(46, ' '), "42"},
            {"2C", "42"},
            {"132", "53"},
            {"121", "47"},
            {"241ANA", "37"},
            {"11ANA", "37"},
            {"28" "000000000000" "0050" "0001" "1", "35"},
            {"28" "201226" "011226" "00000000" "0", "51"},
            {"28" "311326" "011226" "00000000" "0", "51"},
            {"221", "37"},
        };
        int seq = 0;
        for (const auto& c : casos) {
            SCOPED_TRACE(c.comando.constData());
            EXPECT_EQ(p.dados(quadro(QByteArray::number(++seq).rightJustified(4, '0'), c.comando)), c.codigo);
        }
        EXPECT_EQ(emu.estado().COO, 0);
        EXPECT_EQ(emu.documento(), '0');

        EXPECT_EQ(p.dados(quadro("0101", "240" + QByteArray(13, ' '))), QByteArray("00"));
        EXPECT_EQ(p.dados(quadro("0102", "2A0" + QByteArray("FECHAMENTO").leftJustified(46, ' '))), QByteArray("00"));
        EXPECT_EQ(p.dados(quadro("0103", "221ANA          ")), QByteArray("43"));
        EXPECT_EQ(p.dados(quadro("0104", "2C")), QByteArray("00"));
        EXPECT_EQ(p.dados(quadro("0105", "221ANA          ")), QByteArray("00"));
        // Closed by the Z: the day byte "4", no X until the next day.
        EXPECT_EQ(p.dados(quadro("0106", "25")).at(2), '4');
        EXPECT_EQ(p.dados(quadro("0107", "241ANA          ")), QByteArray("49"));
    }
    EmuladorYanco emu(9, arquivo());
    Ponta p(emu.caminho());
    const QByteArray bloco = p.dados(quadro("0108", "2E"));
    EXPECT_EQ(bloco.mid(749, 4), QByteArray("0001"));
    EXPECT_EQ(bloco.mid(754, 4), QByteArray("0001"));
    const QByteArray memoria = p.dados(quadro("0109", "2F"));
    EXPECT_TRUE(memoria.startsWith("LEITURA DA MEMORIA FISCAL\r\nZ 0001 ")) << memoria.constData();
    EXPECT_EQ(emu.estado().COO, 2);
}

TEST_F(EmuladorYancoTeste, PapelEForaDeLinha)
{
    EmuladorYanco emu(9, arquivo());
    Ponta p(emu.caminho());
    emu.definirPapel(EmuladorYanco::Papel::Pouco);
    EXPECT_EQ(p.dados(quadro("0001", "25")).at(8), '1');
    emu.definirPapel(EmuladorYanco::Papel::Acabou);
    EXPECT_EQ(p.dados(quadro("0002", "130")), QByteArray("10"));
    EXPECT_EQ(emu.estado().COO, 0);
    emu.definirForaDeLinha(true);
    p.enviar(quadro("0003", "25"));
    EXPECT_TRUE(p.ler(300).isEmpty());
}

TEST(EmuladorYancoPrograma, ModoYanco)
{
    QTemporaryDir tmp;
    QProcess programa;
    QString caminho;
    ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, "yanco", tmp.filePath(QStringLiteral("yanco.ini")), caminho));
    {
        Ponta p(caminho);
        EXPECT_EQ(p.dados(quadro("0001", "1FVOZa")), QByteArray("VOZA"));
    }
    EXPECT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
}

}  // namespace tst_emulador_yanco
