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

// Named, so the helpers meet no other test's in a unity build.
namespace tst_emulador_escecf {

using ecfteste::EmuladorEscECF;
using ecfteste::FalhaEscECF;
using ecfteste::PedidoEscECF;
using ecfteste::RespostaEscECF;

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

TEST(EmuladorEscECF, RecusasDoProtocoloENadaRodaDuasVezes)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("escecf.estado"));
    EmuladorEscECF emu(9, arquivo);
    int vendas = 0;
    emu.tratarComando(9, [&vendas](const PedidoEscECF& c, ecfteste::EstadoFiscalEmulado& e) {
        ++vendas;
        ++e.COO;
        RespostaEscECF r;
        r.campos = c.params;
        return r;
    });
    Ponta p(emu.caminho());
    const QByteArray venda = quadro(0x10, 9, "7891|Cafe|");
    // A wrong CHK: the short NAK, CAT 15, reason 2; nothing ran.
    QByteArray ruim = venda;
    ruim[ruim.size() - 1] = char(ruim.back() + 1);
    EXPECT_BYTES(p.trocar(ruim), b({0x15, 15, 2, 0, 0, 0}));
    // Bytes that begin no frame: once the line is quiet, NAK, CAT 15, reason 1.
    EXPECT_BYTES(p.trocar("\x7F\xFFlixo"), b({0x15, 15, 1, 0, 0, 0}));
    // Garbage right before a frame is skipped: the frame runs, no NAK after it.
    EXPECT_BYTES(p.trocar("\x7Fzz" + venda), ACK);
    EXPECT_BYTES(p.consultar(0), resposta(0x10, 9, 0, b({1, 0, 0, 0}), "7891|Cafe|"));
    EXPECT_BYTES(p.ler(300), "");
    // The same SEQ again (a sender that missed the reply): acknowledged, answered, not run again.
    EXPECT_BYTES(p.trocar(venda), ACK);
    EXPECT_BYTES(p.consultar(0), resposta(0x10, 9, 0, b({1, 0, 0, 0}), "7891|Cafe|"));
    EXPECT_BYTES(p.trocar(b({0x16})), b({0x16, 0x10}));
    EXPECT_EQ(vendas, 1);
    // A command nobody answers: CAT 1, reason 1.
    EXPECT_BYTES(p.trocar(quadro(0x11, 200)), ACK);
    EXPECT_BYTES(p.consultar(0), resposta(0x11, 200, 1, b({1, 0, 0, 0}), ""));
    // The state file holds the one sale and the sequence.
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.outros.value(QStringLiteral("EscECF.SEQ")), QLatin1String("17"));
    // An emulator started again on the file goes on from that sequence.
    EmuladorEscECF outro(10, arquivo);
    Ponta q(outro.caminho());
    EXPECT_BYTES(q.trocar(b({0x16})), b({0x16, 0x11}));
}

TEST(EmuladorEscECF, ParametrosComBytesDeControleERespostaEmBlocos)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEscECF emu;
    emu.tamanhoBloco(10);
    emu.tratarComando(255, [](const PedidoEscECF& c, ecfteste::EstadoFiscalEmulado&) {
        RespostaEscECF r;
        r.campos = {"primeiro", "dois", "tres", QByteArray::number(c.ext), "um campo longo demais"};
        return r;
    }, 7);
    Ponta p(emu.caminho());
    // CR, LF and NUL travel as themselves inside a parameter; a TBC above 255 goes low byte first.
    const QByteArray longo(300, 'x');
    const QByteArray brc = QByteArray("a\r\nb\0c|", 7) + longo + '|';
    const QByteArray q = quadro(3, 255, brc, 7);
    EXPECT_BYTES(q.mid(4, 2), b({0x34, 0x01}));
    EXPECT_BYTES(p.trocar(q), ACK);
    ASSERT_EQ(emu.comandos().size(), 1);
    EXPECT_EQ(emu.comandos().at(0).params, (QList<QByteArray>{QByteArray("a\r\nb\0c", 6), longo}));
    // Blocks of whole fields, none over 10 bytes but a longer field alone; bit 0 of the ECF byte on
    // the last only.
    EXPECT_BYTES(p.consultar(0), resposta(3, 255, 0, ZERO4, "primeiro|", 7));
    EXPECT_BYTES(p.consultar(1), resposta(3, 255, 0, ZERO4, "dois|tres|", 7));
    EXPECT_BYTES(p.consultar(2), resposta(3, 255, 0, ZERO4, "7|", 7));
    EXPECT_BYTES(p.consultar(3), resposta(3, 255, 0, b({1, 0, 0, 0}), "um campo longo demais|", 7));
    // Another extension of 255 has no handler.
    p.trocar(quadro(4, 255, {}, 8));
    EXPECT_BYTES(p.consultar(0), resposta(4, 255, 1, b({1, 0, 0, 0}), "", 8));
}

TEST(EmuladorEscECF, FalhasRoteirizadasNoComandoQueNomeiam)
{
    ecfteste::PortasCOMIsoladas portas;
    const QByteArray ok = resposta(0x21, 26, 0, b({1, 0, 0, 0}), "0|");
    const QByteArray ocupado = b({0x11, 0, 0, 0, 0, 0});
    const struct {
        const char* nome;
        FalhaEscECF falha;
        QByteArray aoQuadro;               // the answer to the frame
        QList<QByteArray> aosPolls;        // then to each ENQ 0 ("" silence)
        int rodou;
    } casos[] = {
        {"silence after the ACK", FalhaEscECF::silencioAposACK(2), ACK, {"", "", ok}, 1},
        {"busy for 3 polls", FalhaEscECF::ocupado(3), ACK, {ocupado, ocupado, ocupado, ok}, 1},
        {"busy before the ACK", FalhaEscECF::ocupadoAntesACK(), ocupado, {}, 0},
        {"short NAK", FalhaEscECF::nak(15, 1), b({0x15, 15, 1, 0, 0, 0}), {}, 0},
        {"another SEQ first", FalhaEscECF::seqErrada(), ACK,
         {resposta(0x22, 26, 0, b({1, 0, 0, 0}), "0|"), ok}, 1},
        {"a CAT 16 on the command", FalhaEscECF::erro(16, 140, 3, 0x80), ACK,
         {resposta(0x21, 26, 16, b({140, 0, 3, 0x80}), "")}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EmuladorEscECF emu;
        // The fault is on the second frame of command 26 only; command 27 keeps going.
        emu.falharComando(26, c.falha, 2);
        emu.tratarComando(27, [](const PedidoEscECF&, ecfteste::EstadoFiscalEmulado&) { return RespostaEscECF(); });
        Ponta p(emu.caminho());
        p.trocar(quadro(0x20, 26, "16|5|"));
        EXPECT_BYTES(p.consultar(0), resposta(0x20, 26, 0, b({1, 0, 0, 0}), "0|"));
        p.trocar(quadro(0x40, 27));
        EXPECT_BYTES(p.consultar(0), resposta(0x40, 27, 0, b({1, 0, 0, 0}), ""));
        emu.limparQuadros();
        EXPECT_BYTES(p.trocar(quadro(0x21, 26, "16|5|")), c.aoQuadro);
        for (const QByteArray& r : c.aosPolls) {
            p.enviar(b({5, 0}));
            EXPECT_BYTES(r.isEmpty() ? p.ler(300) : p.lerAte(inteira, 1500), r);
        }
        EXPECT_EQ(emu.comandos().size(), c.rodou);
        // The frame again after a refusal that ran nothing runs now.
        if (c.rodou == 0 && c.falha.tipo != FalhaEscECF::Tipo::Erro) {
            EXPECT_BYTES(p.trocar(quadro(0x21, 26, "16|5|")), ACK);
            EXPECT_BYTES(p.consultar(0), ok);
        }
    }
}

TEST(EmuladorEscECF, FalhasDaRespostaSeguinteValemParaAConsultaNaoParaOACK)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorEscECF emu;
    Ponta p(emu.caminho());
    const QByteArray r = resposta(1, 26, 0, b({1, 0, 0, 0}), "0|");
    // The next reply cut after 5 bytes: the ACK comes whole, the poll's reply cut; the poll again
    // gets it whole.
    emu.cortarApos(5);
    EXPECT_BYTES(p.trocar(quadro(1, 26, "16|5|")), ACK);
    p.enviar(b({5, 0}));
    EXPECT_BYTES(p.ler(1500, 200), r.left(5));
    EXPECT_BYTES(p.consultar(0), r);
    // Garbage before the reply and bytes after it.
    emu.lixoAntes("\xAA\x55");
    emu.extraApos("zz");
    p.enviar(b({5, 0}));
    EXPECT_BYTES(p.ler(1500, 200), "\xAA\x55" + r + "zz");
}

TEST(EmuladorEscECF, ProgramaNoModoEscECFComAMarcaPedida)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("programa.estado"));
    QProcess programa;
    programa.start(CaminhoDefinido("KESTRUNOVA_EMULADOR_ECF"),
                   {QStringLiteral("--modo"), QStringLiteral("escecf"), QStringLiteral("--marca"),
                    QStringLiteral("DARUMA"), QStringLiteral("--estado"), arquivo});
    ASSERT_TRUE(programa.waitForReadyRead(5000));
    const QString caminho = QString::fromLocal8Bit(programa.readLine()).trimmed();
    {
        Ponta p(caminho);
        EXPECT_BYTES(p.trocar(b({0x16})), b({0x16, 0}));
        EXPECT_BYTES(p.trocar(quadro(1, 26, "15|1|")), ACK);
        EXPECT_BYTES(p.consultar(0), resposta(1, 26, 0, b({1, 0, 0, 0}), "DARUMA|"));
    }
    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished(5000));
    EXPECT_EQ(programa.exitCode(), 0);
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.outros.value(QStringLiteral("EscECF.SEQ")), QLatin1String("1"));

    // --marca belongs to the ESC/ECF mode alone.
    QProcess errado;
    errado.start(CaminhoDefinido("KESTRUNOVA_EMULADOR_ECF"),
                 {QStringLiteral("--modo"), QStringLiteral("epson"), QStringLiteral("--marca"), QStringLiteral("X")});
    ASSERT_TRUE(errado.waitForFinished(5000));
    EXPECT_EQ(errado.exitCode(), 2);
}

}  // namespace tst_emulador_escecf
