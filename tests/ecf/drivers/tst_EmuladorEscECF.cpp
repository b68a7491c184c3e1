// The emulated ESC/ECF printer itself, where a fault of it would mislead every driver test: raw
// bytes written on its pseudo-terminal and answered byte for byte. The frames are written by hand
// from the protocol's table: SOH, SEQ, CMD, EXT, TBC (low byte first), BRC (each parameter followed
// by "|"), CHK (the sum from SEQ on, modulo 256); the replies likewise, with CAT, the four bytes of
// RET and TBR.
#include "CaminhosTeste.h"
#include "EmuladorEscECF.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::EmuladorEscECF;
using ecfteste::FalhaEscECF;
using ecfteste::PedidoEscECF;
using ecfteste::RespostaEscECF;

namespace {

QByteArray b(std::initializer_list<int> bytes)
{
    QByteArray r;
    for (const int x : bytes)
        r.append(char(x));
    return r;
}

quint8 somaDe(const QByteArray& q)
{
    unsigned s = 0;
    for (const char c : q)
        s += quint8(c);
    return quint8(s);
}

// A command frame with its parameter block as given.
QByteArray quadro(quint8 seq, quint8 cmd, const QByteArray& brc = {}, quint8 ext = 0)
{
    QByteArray q = b({seq, cmd, ext, int(brc.size() & 0xFF), int(brc.size() >> 8)}) + brc;
    return '\x01' + q + char(somaDe(q));
}

// A full reply: CAT, the four RET bytes, BRS.
QByteArray resposta(quint8 seq, quint8 cmd, quint8 cat, const QByteArray& ret, const QByteArray& brs, quint8 ext = 0)
{
    QByteArray q = b({seq, cmd, ext, cat}) + ret + b({int(brs.size() & 0xFF), int(brs.size() >> 8)}) + brs;
    return '\x01' + q + char(somaDe(q));
}

// One whole answer: SYN and its sequence, ACK, a six-byte status (DC1, NAK), or a full reply.
bool inteira(const QByteArray& r)
{
    if (r.isEmpty())
        return false;
    switch (r.at(0)) {
    case '\x06': return true;
    case '\x16': return r.size() >= 2;
    case '\x11':
    case '\x15': return r.size() >= 6;
    case '\x01': return r.size() >= 12 && r.size() >= 12 + (quint8(r.at(9)) | (quint8(r.at(10)) << 8));
    default: return false;
    }
}

// An exchange reads until its answer is whole, or 1.5 s of silence (a case that expects silence
// waits that long).
struct Ponta : ecfteste::PontaECF {
    explicit Ponta(const QString& caminho) : PontaECF(caminho, B9600) {}
    QByteArray trocar(const QByteArray& bytes)
    {
        enviar(bytes);
        return lerAte(inteira, 1500);
    }
    QByteArray consultar(quint8 spr) { return trocar(b({5, spr})); }
};

const QByteArray ACK(1, '\x06');
const QByteArray ZERO4(4, '\0');

TEST(EmuladorEscECF, SincronismoQuadroEConsultaByteAByte)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEscECF emu(9, QString(), "EPSON");
    emu.definirSequencia(0x41);
    Ponta p(emu.caminho());
    // SYN is answered SYN and the last sequence.
    EXPECT_BYTES(p.trocar(b({0x16})), b({0x16, 0x41}));

    // SEQ 5, command 26 without parameters, written from the table: TBC 0, CHK 05 + 1A.
    EXPECT_BYTES(quadro(5, 26), b({1, 5, 0x1A, 0, 0, 0, 0x1F}));
    EXPECT_BYTES(p.trocar(b({1, 5, 0x1A, 0, 0, 0, 0x1F})), ACK);
    EXPECT_BYTES(p.ler(200), "");  // the reply waits for the poll
    // A register without a name: CAT 2, reason 1, no fields; CHK 05 + 1A + 02 + 01.
    EXPECT_BYTES(p.consultar(0), b({1, 5, 0x1A, 0, 2, 1, 0, 0, 0, 0, 0, 0x22}));
    // The same reply again to a second poll, and the sequence is now 5.
    EXPECT_BYTES(p.consultar(0), b({1, 5, 0x1A, 0, 2, 1, 0, 0, 0, 0, 0, 0x22}));
    EXPECT_BYTES(p.trocar(b({0x16})), b({0x16, 5}));

    // Register "16|5" of a receipt open: BRS "10|", the last block marked in the ECF byte.
    emu.estado().estado = estVenda;
    EXPECT_BYTES(p.trocar(quadro(6, 26, "16|5|")), ACK);
    EXPECT_BYTES(p.consultar(0), resposta(6, 26, 0, b({1, 0, 0, 0}), "10|"));
    emu.definirPagamento(true);
    p.trocar(quadro(7, 26, "16|5|"));
    EXPECT_BYTES(p.consultar(0), resposta(7, 26, 0, b({1, 0, 0, 0}), "11|"));
    EXPECT_EQ(emu.numerosComandos(), (QList<int>{26, 26, 26}));
    EXPECT_EQ(emu.consultas(), (QList<int>{0, 0, 0, 0}));
}

TEST(EmuladorEscECF, IdentificacaoPorMarcaERegistradoresDaMarca)
{
    ecfteste::PortasCOMIsoladas portas;
    const struct {
        QByteArray marca;
        const char* registrador;
        QByteArray brs;  // "" refused
    } casos[] = {
        {"BEMATECH", "99|5|", "5|0001|CAIXA|"},
        {"BEMATECH", "200|129|", ""},
        {"EPSON", "99|15|", "|||||||||0001|"},
        {"EPSON", "99|21|", "0|0|0|0|0|0|0|0|0|0|0|N|"},
        {"DARUMA", "200|129|", "0001|"},
        {"DARUMA", "130|", "CAIXA|"},
        {"DARUMA", "99|15|", ""},
        {"Elgin", "99|5|", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca.constData() + std::string(" ") + c.registrador);
        EmuladorEscECF emu(9, QString(), c.marca);
        Ponta p(emu.caminho());
        EXPECT_BYTES(p.trocar(quadro(1, 26, "15|0|")), ACK);
        const QByteArray brs = c.marca +
                               "|ECF-IF MFD|ECF-IF|ES0310000000000012345|001|ES0310000000000054321|1|12345678000195|"
                               "123456789110||R$|2|3|01.00.02|KESTRUNOVA LTDA|RUA DAS FLORES, 100|SAO PAULO - SP|"
                               "15032010|101500|01.00.00|";
        EXPECT_BYTES(p.consultar(0), resposta(1, 26, 0, b({1, 0, 0, 0}), brs));
        EXPECT_BYTES(p.trocar(quadro(2, 26, "15|4|")), ACK);
        EXPECT_BYTES(p.consultar(0), resposta(2, 26, 0, b({1, 0, 0, 0}), "ES0310000000000012345|"));
        EXPECT_BYTES(p.trocar(quadro(3, 26, c.registrador)), ACK);
        EXPECT_BYTES(p.consultar(0), c.brs.isEmpty() ? resposta(3, 26, 2, b({1, 0, 0, 0}), "")
                                                      : resposta(3, 26, 0, b({1, 0, 0, 0}), c.brs));
    }
}

TEST(EmuladorEscECF, DarumaMarcaBloqueioEReducaoPendenteNoByteDoFabricante)
{
    ecfteste::PortasCOMIsoladas portas;
    const struct {
        QByteArray marca;
        TVOZaECFEstado estado;
        bool zOntem;
        int fabricante;
    } casos[] = {
        {"DARUMA", estLivre, false, 0},    {"DARUMA", estBloqueada, false, 0x10},
        {"DARUMA", estLivre, true, 0x20},  {"DARUMA", estRequerZ, false, 0x20},
        {"EPSON", estBloqueada, true, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.estado));
        EmuladorEscECF emu(9, QString(), c.marca);
        emu.estado().estado = c.estado;
        if (c.zOntem)
            emu.estado().diaMovimento = QDate::currentDate().addDays(-1);
        Ponta p(emu.caminho());
        p.trocar(quadro(1, 26, "16|5|"));
        EXPECT_BYTES(p.consultar(0), resposta(1, 26, 0, b({1, 0, 0, c.fabricante}), "0|"));
    }
}

}  // namespace
