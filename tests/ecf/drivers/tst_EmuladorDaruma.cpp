// The emulated Daruma printer itself, where a fault of it would mislead every driver test: raw
// frames written on its pseudo-terminal by hand and answered byte for byte in its three generations
// (an FS command with its XOR check byte, and the 0x00 after a check byte of 0x1B, 0x1C or 0x1D;
// GS ACK with its check byte alone; ESC and the other GS queries ended by CR), broken frames refused
// and not run, the registers, the legacy probe and state read, the scripted faults on the command
// they name, and the state file.
#include "CaminhosTeste.h"
#include "DonoECFTeste.h"
#include "EmuladorDaruma.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"
#include "ProgramaEmulador.h"

#include <Bytes.h>
#include <Relogio.h>
#include <VOZaECFDaruma.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using ecfteste::EmuladorDaruma;
using ecfteste::FalhaDaruma;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using Modelo = ecfteste::EmuladorDaruma::Modelo;

namespace {

// The driver's end of the line, opened straight: writes a frame, reads what comes back.
class Ponta {
public:
    explicit Ponta(const QString& caminho) : m_fd(::open(caminho.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)) {}
    ~Ponta()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void enviar(const QByteArray& b) { ASSERT_EQ(::write(m_fd, b.constData(), size_t(b.size())), b.size()); }
    // What arrives within `primeiro` ms, and after each piece until `intervalo` ms pass without a
    // byte (a little only once a CR ended what came, for bytes that might follow a reply).
    // Generous, so a busy machine's slow emulator thread is not taken for a short reply; only a test
    // that expects silence pays the first wait whole.
    QByteArray ler(int primeiro = 2000, int intervalo = 150)
    {
        QByteArray r;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, r.isEmpty() ? primeiro : r.endsWith('\r') ? 20 : intervalo) <= 0)
                return r;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return r;
            r.append(buf, n);
        }
    }
    QByteArray trocar(const QByteArray& quadro, int primeiro = 2000)
    {
        enviar(quadro);
        return ler(primeiro);
    }

private:
    int m_fd;
};

QByteArray b(const char* s, qsizetype n) { return QByteArray(s, n); }

// The replies of a valid FS command the printer does not know, and of a broken FS frame.
const QByteArray naoSuportado = b(":16014000\r", 10);
const QByteArray verificadorErrado = b(":16024000\r", 10);

TEST(EmuladorDaruma, QuadrosEscritosAMaoAceitosOuRecusadosByteAByte)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorDaruma emu(8);
    Ponta p(emu.caminho());
    const struct {
        const char* caso;
        QByteArray quadro, resposta;
    } casos[] = {
        // register 82: XOR 0xBC, a plain check byte
        {"FS R 82", b("\x1C\x52\xC8" "082" "\xBC", 7), b(":\xC8" "082" "010062\r", 12)},
        {"FS R 83", b("\x1C\x52\xC8" "083" "\xBD", 7), b(":\xC8" "083" "010500\r", 12)},
        {"FS R 139", b("\x1C\x52\xC8" "139" "\xBD", 7), b(":\xC8" "139" "32\r", 8)},
        // XOR 0x1C, 0x1B and 0x1D come with a 0x00 after them (the commands are unknown: a frame
        // taken whole is answered "not supported", a broken one "check byte")
        {"XOR 1C com 00", b("\x1C" "FF" "\x1C\x00", 5), naoSuportado},
        {"XOR 1B com 00", b("\x1C" "FA" "\x1B\x00", 5), naoSuportado},
        {"XOR 1D com 00", b("\x1C" "FG" "\x1D\x00", 5), naoSuportado},
        {"XOR 1C sem 00", b("\x1C" "FF" "\x1C", 4), verificadorErrado},
        {"XOR 1B sem 00", b("\x1C" "FA" "\x1B", 4), verificadorErrado},
        {"XOR errado", b("\x1C\x52\xC8" "082" "\xBD", 7), verificadorErrado},
        {"FS sem verificador", b("\x1C\x52\xC8" "082", 6), verificadorErrado},
        // GS ACK: its check byte 0x1B and nothing after it
        {"GS ACK", b("\x1D\x06\x1B", 3), b(":00000000\r", 10)},
        {"GS ACK com 00", b("\x1D\x06\x1B\x00", 4), b(":E16\r", 5)},
        {"GS ACK com CR", b("\x1D\x06\x0D", 3), b(":E16\r", 5)},
        // the other GS queries and ESC commands end with CR
        {"GS 0xFF", b("\x1D\xFF\x0D", 3), b(":00000400\r", 10)},
        {"GS BS", b("\x1D\x08\x0D", 3), b(":\r", 2)},
        {"GS sem CR", b("\x1D\xFF", 2), b(":E16\r", 5)},
        {"ESC desconhecido", b("\x1B\x01\x0D", 3), b(":E16\r", 5)},
        {"ESC sem CR", b("\x1B\xEF", 2), b(":E16\r", 5)},
        // noise before a command is skipped
        {"lixo antes", b("\x00\x41\x42\x1C\x52\xC8" "082" "\xBC", 10), b(":\xC8" "082" "010062\r", 12)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_BYTES(p.trocar(c.quadro), c.resposta);
    }
    // only the good frames ran
    QList<QByteArray> rodados;
    for (const auto& pedido : emu.comandos())
        rodados << pedido.comando;
    EXPECT_EQ(rodados, (QList<QByteArray>{b("\x1C\x52\xC8" "082", 6), b("\x1C\x52\xC8" "083", 6), b("\x1C\x52\xC8" "139", 6),
                                          b("\x1D\x06", 2), b("\x1D\xFF", 2), b("\x1D\x08", 2),
                                          b("\x1C\x52\xC8" "082", 6)}));
    // noise alone is not answered
    EXPECT_BYTES(p.trocar(b("\x41\x42\x43", 3), 300), QByteArray());
    // the tests' own framing helper agrees with the frames above
    EXPECT_BYTES(EmuladorDaruma::quadroDe(b("\x1C" "FF", 3)), b("\x1C" "FF" "\x1C\x00", 5));
    EXPECT_BYTES(EmuladorDaruma::quadroDe(b("\x1C\x52\xC8" "082", 6)), b("\x1C\x52\xC8" "082" "\xBC", 7));
    EXPECT_BYTES(EmuladorDaruma::quadroDe(b("\x1D\x06", 2)), b("\x1D\x06\x1B", 3));
    EXPECT_BYTES(EmuladorDaruma::quadroDe(b("\x1B\xEF", 2)), b("\x1B\xEF\x0D", 3));
}

TEST(EmuladorDaruma, RegistradoresDoEstadoForaDaFaixaEFixadosNoArquivo)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("daruma.estado"));
    {
        EmuladorDaruma emu(8, Modelo::MFD, arquivo);
        EmuladorDaruma::tabelasPadrao(emu.estado());
        emu.estado().COO = 123;
        emu.estado().CRZ = 7;
        emu.estado().grandeTotal = plat::Decimal(1000);
        emu.estado().vendaBruta = plat::Decimal::deTexto(u"12.34");
        emu.definirRegistrador(94, "07");
        emu.gravarEstado();
        Ponta p(emu.caminho());
        const struct {
            const char* num;
            QByteArray valor;
        } casos[] = {
            {"026", "000123"},
            {"024", "0007"},
            {"001", "000000000000101234"},
            {"002", "000000000000100000"},
            {"056", "0"},
            {"094", "07"},
            {"125", b("01800" "01200" "10500", 15) + QByteArray(65, '\xFF')},
            {"128", "Relatorio Geral" + QByteArray(19 * 15, '\xFF')},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.num);
            const QByteArray cmd = "\x1CR\xC8" + QByteArray(c.num);
            EXPECT_BYTES(p.trocar(EmuladorDaruma::quadroDe(cmd)), ':' + QByteArray("\xC8") + c.num + c.valor + '\r');
        }
        // registers outside 1..578 do not exist
        EXPECT_BYTES(p.trocar(b("\x1C\x52\xC8" "000" "\xB6", 7)), b(":E16\r", 5));
        EXPECT_BYTES(p.trocar(b("\x1C\x52\xC8" "579" "\xBD", 7)), b(":E16\r", 5));
    }
    // a register fixed by a test is in the file, and an emulator started again answers it
    EmuladorDaruma outro(8, Modelo::MFD, arquivo);
    EXPECT_BYTES(outro.registrador(94), QByteArray("07"));
    EXPECT_EQ(outro.estado().COO, 123);
    outro.definirRegistrador(94, QByteArray());
    EXPECT_BYTES(outro.registrador(94), QByteArray("01"));
}

// Activation reads the FS-345's state first whatever the printer, then register 82; a legacy printer
// does not know FS and answers the probe ESC 0xC3 with its generation's code.
TEST(EmuladorDaruma, SondaLegadaELeituraDeEstadoNasTresGeracoes)
{
    ecfteste::PortasCOMIsoladas portas;
    const QByteArray r82 = b("\x1C\x52\xC8" "082" "\xBC", 7), sonda = b("\x1B\xC3\x0D", 3), ef = b("\x1B\xEF\x0D", 3);
    // ":" ESC 0xEF, ECF number, "2" (no document: the COO shown is the next one), COO, zeros, GT
    auto estadoLegado = [](const QByteArray& coo) {
        QByteArray r = b(":\x1B\xEF" "0001" "2", 8) + coo + QByteArray(28, '0') + "000000000000001000" + '\r';
        return r;
    };
    const struct {
        const char* caso;
        Modelo modelo;
        QByteArray resposta82, respostaSonda;
    } casos[] = {
        {"MFD", Modelo::MFD, b(":\xC8" "082" "010062\r", 12), b(":E16\r", 5)},
        {"FS-345", Modelo::FS345, b(":E16\r", 5), b(":10043150310\r", 13)},
        {"FS-315", Modelo::FS315, b(":E16\r", 5), b(":10033150310\r", 13)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EmuladorDaruma emu(8, c.modelo);
        emu.estado().COO = 41;
        emu.estado().grandeTotal = plat::Decimal(10);
        Ponta p(emu.caminho());
        if (c.modelo == Modelo::FS315) {
            // the FS-315 keeps its subtotal in 21 digits from position 31
            EXPECT_BYTES(p.trocar(ef).left(14), estadoLegado("000042").left(14));
        } else {
            EXPECT_BYTES(p.trocar(ef), estadoLegado("000042"));
        }
        EXPECT_BYTES(p.trocar(r82), c.resposta82);
        EXPECT_BYTES(p.trocar(sonda), c.respostaSonda);
    }
    {
        EmuladorDaruma emu(8, Modelo::FS2000);
        Ponta p(emu.caminho());
        EXPECT_BYTES(p.trocar(sonda), b(":10004150310\r", 13));
        // the FS-2000 has its own status query, and answers the first contact's state read with
        // nothing
        EXPECT_BYTES(p.trocar(b("\x1D\x05\x0D", 3)), b(":00021000\r", 10));
        EXPECT_BYTES(p.trocar(ef), b(":\r", 2));
        // a legacy printer told to keep quiet at FS says nothing
        emu.identidade.fsSemResposta = true;
        EXPECT_BYTES(p.trocar(r82, 300), QByteArray());
        EXPECT_BYTES(p.trocar(sonda), b(":10004150310\r", 13));
    }
}

TEST(EmuladorDaruma, BitsDeStatusPorGeracao)
{
    ecfteste::PortasCOMIsoladas portas;
    const QByteArray ack = b("\x1D\x06\x1B", 3), ff = b("\x1D\xFF\x0D", 3), enq = b("\x1D\x05\x0D", 3);
    const QDate hoje = QDate(2026, 12, 20);
    {
        EmuladorDaruma emu(8);
        emu.estado().relogio = QDateTime(hoje, QTime(10, 0));
        Ponta p(emu.caminho());
        // a Z pending: GS ACK character 5 bit 2, GS 0xFF character 3 bit 1
        emu.estado().diaMovimento = hoje.addDays(-1);
        EXPECT_BYTES(p.trocar(ack), b(":00040000\r", 10));
        EXPECT_BYTES(p.trocar(ff), b(":02000400\r", 10));
        // the day closed by its Z: blocked (character 5 bit 3; character 7 bit 1)
        emu.estado().diaMovimento = QDate();
        emu.estado().diaUltimaZ = hoje;
        EXPECT_BYTES(p.trocar(ack), b(":00080000\r", 10));
        EXPECT_BYTES(p.trocar(ff), b(":00000600\r", 10));
        // printing for two more polls: GS ACK character 7 bit 0
        emu.estado().diaUltimaZ = QDate();
        emu.imprimindo = 2;
        EXPECT_BYTES(p.trocar(ack), b(":00000100\r", 10));
        EXPECT_BYTES(p.trocar(ack), b(":00000100\r", 10));
        EXPECT_BYTES(p.trocar(ack), b(":00000000\r", 10));
        // paper low and the drawer open; a receipt open
        emu.poucoPapel = true;
        emu.gavetaAberta = true;
        emu.abrirDocumento(1);
        EXPECT_BYTES(p.trocar(ff), b(":91040400\r", 10));
        EXPECT_EQ(emu.estado().estado, estVenda);
    }
    {
        EmuladorDaruma emu(8, Modelo::FS2000);
        Ponta p(emu.caminho());
        emu.estado().estado = estRequerX;
        EXPECT_BYTES(p.trocar(enq), b(":00001000\r", 10));
        emu.imprimindo = 1;
        EXPECT_BYTES(p.trocar(enq), b(":00000000\r", 10));
    }
}

// A fault on the command it names, from its n-th frame on, for k frames; the others answer as ever,
// and a command refused by a fault does not run.
TEST(EmuladorDaruma, FalhasRoteirizadasNoComandoQueNomeiam)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorDaruma emu(8);
    emu.estado().COO = 5;
    Ponta p(emu.caminho());
    const QByteArray r26 = b("\x1C\x52\xC8" "026" "\xB2", 7), r82 = b("\x1C\x52\xC8" "082" "\xBC", 7);
    const QByteArray coo = b(":\xC8" "026" "000005\r", 12);
    const QByteArray ff = b("\x1C" "FF" "\x1C\x00", 5);

    // busy twice (error 35), then the command itself
    emu.falharComando(b("\x1C" "FF", 3), FalhaDaruma::ocupado(), 1, 2);
    EXPECT_BYTES(p.trocar(ff), b(":35000000\r", 10));
    EXPECT_BYTES(p.trocar(r26), coo);
    EXPECT_BYTES(p.trocar(ff), b(":35000000\r", 10));
    EXPECT_BYTES(p.trocar(ff), naoSuportado);

    // an error with its extended error and warning on the second read of register 26
    emu.falharComando(b("\x1CR\xC8" "026", 6), FalhaDaruma::codigo(10, 78, 1), 2);
    EXPECT_BYTES(p.trocar(r26), coo);
    EXPECT_BYTES(p.trocar(r26), b(":E10\r", 5));
    EXPECT_BYTES(p.trocar(r26), coo);
    emu.falharComando(b("\x1C" "FF", 3), FalhaDaruma::codigo(50, 72, 1));
    EXPECT_BYTES(p.trocar(ff), b(":50072010\r", 10));

    // a warning: the command runs, its reply warns
    emu.falharComando(b("\x1C" "FF", 3), FalhaDaruma::comAviso(40));
    EXPECT_BYTES(p.trocar(ff), b(":16014400\r", 10));

    // the reply of another register
    emu.falharComando(b("\x1CR\xC8" "082", 6), FalhaDaruma::outroRegistrador(26));
    EXPECT_BYTES(p.trocar(r82), coo);
    EXPECT_BYTES(p.trocar(r82), b(":\xC8" "082" "010062\r", 12));

    // silence, on any command
    emu.falharComando(QByteArray(), FalhaDaruma::silencio());
    EXPECT_BYTES(p.trocar(r26, 300), QByteArray());
    EXPECT_BYTES(p.trocar(r26), coo);

    // paper low: bit 0 of every FS reply's warning
    emu.poucoPapel = true;
    EXPECT_BYTES(p.trocar(ff), b(":16014010\r", 10));
}

TEST(EmuladorDaruma, TratadorDeOutroArquivoSubstituiOEmbutidoEGravaOEstado)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("daruma.estado"));
    EmuladorDaruma emu(8, Modelo::MFD, arquivo);
    Ponta p(emu.caminho());
    // a handler for FS F: its fields split at 0xFF
    QList<QByteArray> campos;
    emu.tratarComando(b("\x1C" "F", 2), [&](const ecfteste::PedidoDaruma& pedido, ecfteste::EstadoFiscalEmulado& e) {
        campos = pedido.campos(2);
        ++e.GNF;
        return ecfteste::DadosDaruma("123");
    });
    // the longer beginning wins: a register of its own
    emu.tratarRegistrador(26, [](const ecfteste::EstadoFiscalEmulado&) { return QByteArray("999999"); });
    EXPECT_BYTES(p.trocar(EmuladorDaruma::quadroDe(b("\x1C" "Fab\xFF" "cd\xFF", 8))), b(":00000000123\r", 13));
    EXPECT_EQ(campos, (QList<QByteArray>{"ab", "cd"}));
    EXPECT_BYTES(p.trocar(EmuladorDaruma::quadroDe(b("\x1C\x52\xC8" "026", 6))), b(":\xC8" "026" "999999\r", 12));
    ecfteste::EstadoFiscalEmulado gravado;
    gravado.carregar(arquivo);
    EXPECT_EQ(gravado.GNF, 1);
}

// A receipt written frame by frame: each reply's data at the positions the driver reads, the state
// file after it, the cancel of the last receipt once and only once, the Z refused while a receipt is
// open and its data in register 140 afterwards, and a report's 619-character blocks.
TEST(EmuladorDaruma, CupomRelatorioEReducaoQuadroAQuadro)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("daruma.estado"));
    EmuladorDaruma emu(8, Modelo::MFD, arquivo);
    EmuladorDaruma::tabelasPadrao(emu.estado());
    emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
    Ponta p(emu.caminho());
    auto fs = [&p](const QByteArray& comando) { return p.trocar(EmuladorDaruma::quadroDe(comando)); };
    auto fsF = [&fs](char c, const QByteArray& resto) { return fs(QByteArray("\x1C" "F") + c + resto); };
    const QByteArray ok = b(":00000000\r", 10);

    EXPECT_BYTES(fsF('\xC8', "\xFF\xFF\xFF"), b(":00000000" "000001" "000001" "\r", 22));
    // aliquot, quantity (7, thousandths), price (8, cents), discount (12), "18", code (14), unit (3)
    const QByteArray meio = QByteArray(12, '0') + "18" + "7891234567890 " + "UN ";
    EXPECT_BYTES(fsF('\xC9', "01" "0002000" "00000550" + meio + "Cafe\xFF"), b(":00000000" "001 00000001100" "\r", 25));
    // 1,001 × 3,33 = 3,33333: truncated, or rounded when the sale says "A"
    EXPECT_BYTES(fsF('\xCF', "02" "0001001" "00000333" + meio + "T" "Pao\xFF"), b(":00000000" "002 00000000333" "\r", 25));
    EXPECT_BYTES(fsF('\xCB', "002"), b(":00000000" "002" "00000000333" "\r", 24));
    EXPECT_BYTES(fsF('\xCF', "02" "0001002" "00000333" + meio + "A" "Pao\xFF"), b(":00000000" "003 00000000334" "\r", 25));
    // a payment before the subtotal is out of sequence
    EXPECT_BYTES(fsF('\xD1', "01" "000000001000" "\xFF"), b(":39119000\r", 10));
    EXPECT_BYTES(fsF('\xCE', "1" "000000000034"), b(":00000000" "000000001400" "\r", 22));
    EXPECT_BYTES(fsF('\xD1', "01" "000000001000" "obs\xFF"), b(":00000000" "+000000000400" "\r", 23));
    // not paid in full: no close
    EXPECT_BYTES(fsF('\xD2', "0" "a\r\nb\xFF"), b(":39120000\r", 10));
    EXPECT_BYTES(fsF('\xD1', "02" "000000000500" "\xFF"), b(":00000000" "-000000000100" "\r", 23));
    EXPECT_BYTES(fsF('\xD2', "0" "a\r\nb\xFF"), b(":00000000" "000001" "000000001400" "\r", 28));
    EXPECT_EQ(emu.impresso(), (QList<QByteArray>{"a", "b\xFF"}));

    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), plat::Decimal(11));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), plat::Decimal::deTexto(u"3.34"));
    EXPECT_EQ(e.vendaBruta, plat::Decimal::deTexto(u"17.67"));  // the item cancelled counts
    EXPECT_EQ(e.cancelamentos, plat::Decimal::deTexto(u"3.33"));
    EXPECT_EQ(e.descontos, plat::Decimal::deTexto(u"0.34"));
    EXPECT_EQ(e.formasPagamento.value(1).total, plat::Decimal(10));
    EXPECT_EQ(e.formasPagamento.value(2).total, plat::Decimal(5));
    EXPECT_BYTES(emu.registrador(7), QByteArray("0000000000100"));
    EXPECT_BYTES(emu.registrador(46), QByteArray("1"));
    EXPECT_BYTES(emu.registrador(50), QByteArray("000001"));

    // the last receipt cancelled, once
    EXPECT_BYTES(fsF('\xD3', ""), b(":00000000" "000002" "000001" "000000001400" "\r", 34));
    EXPECT_BYTES(fsF('\xD3', ""), b(":12122000\r", 10));
    EXPECT_BYTES(emu.registrador(46), QByteArray("0"));
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("01")), plat::Decimal());
    EXPECT_EQ(emu.contador("CFC"), 1);

    // a report: blocks of up to 619 characters
    EXPECT_BYTES(fsF('\xE6', "01"), ok);
    const QByteArray bloco = QByteArray(40, 'x') + '\n' + QByteArray(578, 'y');
    ASSERT_EQ(bloco.size(), 619);
    EXPECT_BYTES(fsF('\xE7', bloco + '\xFF'), ok);
    EXPECT_BYTES(fsF('\xE7', bloco + "z\xFF"), b(":16051000\r", 10));
    EXPECT_BYTES(fsF('\xE8', ""), ok);
    EXPECT_EQ(emu.impresso().mid(2), (QList<QByteArray>{QByteArray(40, 'x'), QByteArray(578, 'y')}));
    EXPECT_EQ(emu.contador("GRG"), 1);

    // the Z: refused over an open receipt (extended error 78), then its data in register 140
    EXPECT_BYTES(fsF('\xC8', "\xFF\xFF\xFF"), b(":00000000" "000004" "000002" "\r", 22));
    EXPECT_BYTES(fsF('\xEA', "201226100000"), b(":10078000\r", 10));
    EXPECT_BYTES(fsF('\xD3', ""), b(":00000000" "000005" "000002" "000000000000" "\r", 34));
    EXPECT_BYTES(fsF('\xEA', "201226100000"), ok);
    const QByteArray z = emu.registrador(140);
    ASSERT_EQ(z.size(), 1164);
    EXPECT_BYTES(z.left(8), QByteArray("20122026"));
    EXPECT_BYTES(z.mid(8, 18), QByteArray("000000000000001767"));   // grand total
    EXPECT_BYTES(z.mid(26, 18), QByteArray(18, '0'));                // at the day's start
    EXPECT_BYTES(z.mid(72, 14), QByteArray("00000000001733"));       // cancellations
    EXPECT_BYTES(z.mid(926, 4), QByteArray("0001"));                 // CRZ
    EXPECT_BYTES(z.mid(934, 6), QByteArray("000006"));               // COO
    EXPECT_BYTES(z.mid(946, 6), QByteArray("000002"));               // CCF
    EXPECT_BYTES(z.mid(1084, 4), QByteArray("0001"));                // report 01
    EXPECT_BYTES(emu.registrador(154), QByteArray("20122026100000"));
    // the day closed by its Z takes no receipt
    EXPECT_BYTES(fsF('\xC8', "\xFF\xFF\xFF"), b(":22089000\r", 10));
}

// The legacy printers' documents frame by frame: a receipt sold, paid and closed, then seen in the
// state read of its generation and in the state; a report line by line; the Z once a day.
TEST(EmuladorDaruma, DocumentosLegadosLinhaALinha)
{
    ecfteste::PortasCOMIsoladas portas;
    const QByteArray vazio = b(":\r", 2), erroSintaxe = b(":E16\r", 5);
    auto esc = [](char c, const QByteArray& resto) { return QByteArray(1, '\x1B') + c + resto + '\r'; };
    {
        EmuladorDaruma emu(8, Modelo::FS345);
        EmuladorDaruma::tabelasPadrao(emu.estado());
        emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
        Ponta p(emu.caminho());
        EXPECT_BYTES(p.trocar(esc('\xC8', "")), vazio);
        // aliquot, code (13 + "000"), discount (5), price (9, thousandths), quantity "0002,0", unit
        EXPECT_BYTES(p.trocar(esc('\xE1', "TA" "7891234567890" "000" "00000" "000005500" "0002,0" "UN" "Cafe\xFF")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xF1', "1" "000000000000")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xF3', "\xFF")), b(":E39\r", 5));
        EXPECT_BYTES(p.trocar(esc('\xF2', "A" "000000001100" "\xFF")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xF3', "obs\xFF")), vazio);
        // the state read: no document ("2"), the COO shown the next one
        EXPECT_BYTES(p.trocar(esc('\xEF', "")).mid(7, 7), QByteArray("2000002"));
        EXPECT_EQ(emu.estado().totais.value(QStringLiteral("TA")), plat::Decimal(11));
        EXPECT_EQ(emu.estado().formasPagamento.value(1).total, plat::Decimal(11));

        EXPECT_BYTES(p.trocar(esc('\xD3', "")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xD5', "linha 1\n")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xD5', "sem fim de linha")), erroSintaxe);
        EXPECT_BYTES(p.trocar(esc('\xD4', "")), vazio);
        EXPECT_EQ(emu.contador("GRG"), 1);

        EXPECT_BYTES(p.trocar(esc('\xD0', "201226100000")), vazio);
        EXPECT_EQ(emu.estado().CRZ, 1);
        EXPECT_BYTES(p.trocar(esc('\xD0', "201226100000")), b(":E22\r", 5));
        EXPECT_BYTES(p.trocar(esc('\xC8', "")), b(":E22\r", 5));
    }
    {
        EmuladorDaruma emu(8, Modelo::FS2000);
        EmuladorDaruma::tabelasPadrao(emu.estado());
        Ponta p(emu.caminho());
        EXPECT_BYTES(p.trocar(esc('\xC8', "")), vazio);
        // aliquot, code (18), discount (10), price (10) and quantity (8) in thousandths, unit
        EXPECT_BYTES(p.trocar(esc('\xCA', "TA" "7891234567890     " "0000000000" "0000005500" "00002000" "UN" "Cafe\xFF")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xCE', "1" "000000000000")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xCF', "01" "000000001100" "\xFF")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xD1', "\xFF")), vazio);
        // ESC 0xEB: no document at 7, the COO at 8..13
        EXPECT_BYTES(p.trocar(esc('\xEB', "")).mid(6, 7), QByteArray("0000001"));
        // the receipt cancelled, once
        EXPECT_BYTES(p.trocar(esc('\xD3', "")), vazio);
        EXPECT_BYTES(p.trocar(esc('\xD3', "")), b(":E12\r", 5));
        EXPECT_EQ(emu.estado().cancelamentos, plat::Decimal(11));
        EXPECT_EQ(emu.estado().totais.value(QStringLiteral("TA")), plat::Decimal());
        EXPECT_EQ(emu.contador("CFC"), 1);
    }
}

// The program's driver on the emulator: the line as the component drives it, retries' pauses on
// the program's clock.
struct Ligado {
    explicit Ligado(Modelo modelo, const QString& arquivo = QString())
        : emu(11, modelo, arquivo), dono(emu.porta()), ecf(&dono)
    {
        plat::DefinirRelogio(&relogio);
        dono.driver = &ecf;
        // A pseudo-terminal has no CTS to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
    }
    ~Ligado() { plat::DefinirRelogio(nullptr); }
    ecfteste::PortasCOMIsoladas portas;
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 20), QTime(10, 0))};
    EmuladorDaruma emu;
    ecfteste::DonoECFTeste dono;
    TVOZaECFDaruma ecf;
};

// Activation reads the state the FS-345's way first, then identifies the printer: every generation
// of the emulator is known for what it is, and is not taken for another.
TEST(EmuladorDaruma, DriverIdentificaCadaGeracao)
{
    const QByteArray r82("\x1CR\xC8" "082", 6), sonda("\x1B\xC3", 2);
    const struct {
        const char* caso;
        Modelo modelo;
        const char* versao;
        bool mfd;
        bool sondou;
    } casos[] = {
        {"MFD", Modelo::MFD, "010500", true, false},
        {"FS-2000", Modelo::FS2000, "2000", false, true},
        {"FS-345", Modelo::FS345, "345", false, true},
        {"FS-315", Modelo::FS315, "315", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Ligado l(c.modelo);
        ASSERT_EQ(falhaDe([&] { l.ecf.Ativar(); }), FalhaECF{});
        EXPECT_EQ(l.ecf.GetNumVersao(), QLatin1String(c.versao));
        EXPECT_EQ(l.ecf.MFD(), c.mfd);
        const QList<ecfteste::PedidoDaruma> cmds = l.emu.comandos();
        ASSERT_FALSE(cmds.isEmpty());
        EXPECT_BYTES(cmds.first().comando, QByteArray("\x1B\xEF"));
        EXPECT_EQ(l.emu.comandosCom(sonda).size(), c.sondou ? 1 : 0);
        if (c.mfd) {
            EXPECT_EQ(l.ecf.DecimaisQtd(), 3);
            EXPECT_EQ(l.ecf.DecimaisPreco(), 2);
            EXPECT_EQ(l.emu.comandosCom(r82).size(), 1);
        }
    }
    // decimals from register 139
    Ligado l(Modelo::MFD);
    l.emu.identidade.decimais = "23";
    ASSERT_EQ(falhaDe([&] { l.ecf.Ativar(); }), FalhaECF{});
    EXPECT_EQ(l.ecf.DecimaisQtd(), 2);
    EXPECT_EQ(l.ecf.DecimaisPreco(), 3);
}

// The scripted faults as the driver meets them: a busy printer asked again until it answers, an
// error to its text, the reply of another register refused after three tries, silence ending in
// the time-out; and the next command works.
TEST(EmuladorDaruma, DriverAtravessaAsFalhasRoteirizadas)
{
    Ligado l(Modelo::MFD);
    ASSERT_EQ(falhaDe([&] { l.ecf.Ativar(); }), FalhaECF{});
    l.emu.estado().COO = 77;
    const QByteArray r26("\x1CR\xC8" "026", 6);

    l.emu.falharComando(r26, FalhaDaruma::ocupado(), 1, 3);
    l.emu.limparQuadros();
    EXPECT_BYTES(l.ecf.RetornaInfoECF(QStringLiteral("26")), QByteArray("000077"));
    EXPECT_EQ(l.emu.quadros().size(), 4);

    l.emu.falharComando(r26, FalhaDaruma::codigo(10));
    EXPECT_EQ(falhaDe([&] { l.ecf.RetornaInfoECF(QStringLiteral("26")); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: Daruma\r\n\r\nDocumento sendo emitido")}));

    l.emu.falharComando(r26, FalhaDaruma::outroRegistrador(24), 1, 3);
    EXPECT_EQ(falhaDe([&] { l.ecf.RetornaInfoECF(QStringLiteral("26")); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("Resposta do ECF não confere com o registrador 26")}));

    // silence is real time on the line
    plat::DefinirRelogio(nullptr);
    l.ecf.SetTimeOut(1);
    l.emu.falharComando(r26, FalhaDaruma::silencio());
    EXPECT_EQ(falhaDe([&] { l.ecf.RetornaInfoECF(QStringLiteral("26")); }).classe, QStringLiteral("EVOZaECFTimeOut"));
    EXPECT_BYTES(l.ecf.RetornaInfoECF(QStringLiteral("26")), QByteArray("000077"));
}

// The program: the path it prints leads to a Daruma printer of the chosen generation.
TEST(EmuladorDaruma, ProgramaServeNoModoDaruma)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("programa.estado"));
    const struct {
        const char* modo;
        QByteArray pedido, resposta;
    } casos[] = {
        {"daruma", b("\x1C\x52\xC8" "082" "\xBC", 7), b(":\xC8" "082" "010062\r", 12)},
        {"daruma-fs2000", b("\x1B\xC3\x0D", 3), b(":10004150310\r", 13)},
        {"daruma-fs345", b("\x1B\xC3\x0D", 3), b(":10043150310\r", 13)},
        {"daruma-fs315", b("\x1B\xC3\x0D", 3), b(":10033150310\r", 13)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        QProcess programa;
        QString caminho;
        ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, c.modo, arquivo, caminho));
        {
            Ponta p(caminho);
            EXPECT_BYTES(p.trocar(c.pedido), c.resposta);
        }
        ASSERT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
    }
}

}  // namespace
