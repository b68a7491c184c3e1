// The emulated Sweda STX printer itself, where a fault of it would mislead every driver test: raw
// frames written on its pseudo-terminal and answered byte for byte. Frames and blocks are written
// by hand from the protocol's tables: STX, sequence, text, ETX, then the sum of those bytes; a
// block carries the task, the type, the four-digit code and the data between sequence and ETX.
#include "EmuladorSwedaSTX.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tst_emulador_swedastx {

using ecfteste::EmuladorSwedaSTX;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The acknowledgement and one whole block (its ETX and the sum after it), or what came in 1.5 s.
QByteArray ateBloco(ecfteste::PontaECF& p)
{
    return p.lerAte(
        [](const QByteArray& r) {
            const qsizetype etx = r.indexOf('\x03', r.indexOf('\x02') + 1);
            return r.indexOf('\x02') >= 0 && etx >= 0 && etx + 1 < r.size();
        },
        1500);
}

const QByteArray ACK = hex("06"), NAK = hex("15");
// "34" with sequence 43, and the idle status block answering it: "34", "+", "0000", main and sub
// state "A", five flag bytes of 0, ETX, sum 0x04.
const QByteArray status43 = hex("02 2B 33 34 03 97");
const QByteArray livre43 = hex("02 2B") + "34+0000AA" + hex("00 00 00 00 00 03 04");

TEST(EmuladorSwedaSTX, AckBlocoReenvioENakDeQuadroRuim)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorSwedaSTX emu(9);
    ecfteste::PontaECF p(emu.caminho(), B9600);

    p.enviar(status43);
    EXPECT_BYTES(ateBloco(p), ACK + livre43);
    // A NAK has the same block sent again; the ACK ends the reply.
    p.enviar(NAK);
    EXPECT_BYTES(ateBloco(p), livre43);
    p.enviar(ACK);
    EXPECT_BYTES(p.ler(300), "");

    // A wrong sum is refused with NAK and not carried out.
    p.enviar(hex("02 2D 30 31 03 00"));
    EXPECT_BYTES(p.ler(1500), NAK);
    EXPECT_EQ(emu.estado().COO, 0);
    EXPECT_EQ(emu.naksRecebidos(), 1);
}

TEST(EmuladorSwedaSTX, RegistroCompactadoEVendaNoArquivo)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("sweda.ini"));
    {
        EmuladorSwedaSTX emu(9, arquivo);
        ecfteste::PontaECF p(emu.caminho(), B9600);
        // I1 as given: the name, 67 blanks as blank ESC 0x61, the protocol letter, 4 blanks as blank
        // ESC 0x22.
        emu.registrador("I1", QByteArray("SWEDA IF ST200").leftJustified(81, ' ') + "F    ");
        p.enviar(hex("02 2C") + "34|I1" + hex("03 8E"));
        EXPECT_BYTES(ateBloco(p), ACK + hex("02 2C") + "34+0000SWEDA IF ST200 " + hex("1B 61") + "F " + hex("1B 22 03 3E"));
        p.enviar(ACK);

        // A sale of one item at 18 %, paid in cash (method 01), closed.
        quint8 seq = 0x2D;
        for (const QByteArray& cmd : {QByteArray("01"), QByteArray("02|2,000|7|5,00|UN|T18,00%|PAO"),
                                      QByteArray("06|01|10,00|"), QByteArray("07|")}) {
            QByteArray f = hex("02") + char(seq++) + cmd + hex("03");
            quint32 s = 0;
            for (const char c : f)
                s += quint8(c);
            f += char(s & 0xFF);
            p.enviar(f);
            const QByteArray r = ateBloco(p);
            ASSERT_TRUE(r.startsWith(ACK + hex("02") + char(seq - 1) + cmd.left(2) + "+0000")) << r.toHex(' ').data();
            p.enviar(ACK);
        }
    }
    // Started again on its file, the printer carries on from what the sale left.
    EmuladorSwedaSTX emu(9, arquivo);
    EXPECT_EQ(emu.estado().COO, 1);
    EXPECT_EQ(emu.estado().estado, estLivre);
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("T01")), plat::Decimal(10));
    EXPECT_EQ(emu.estado().formasPagamento.value(1).total, plat::Decimal(10));
}

}  // namespace tst_emulador_swedastx
