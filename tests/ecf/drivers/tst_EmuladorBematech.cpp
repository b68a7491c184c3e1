// The emulated Bematech printer itself, where a fault of it would mislead every driver test: raw
// frames written on its pseudo-terminal and answered byte for byte in both protocols, a bad sum or
// length refused with NAK, the scripted faults on the command they name, and the state file after
// a receipt. The frames are written by hand from the protocol's table: STX, length low and high,
// the prefixed command, its 16-bit sum low byte first.
#include "EmuladorBematech.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using ecfteste::EmuladorBematech;
using ecfteste::FalhaBematech;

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
    // What arrives until `ms` pass without a byte.
    QByteArray ler(int ms = 150)
    {
        QByteArray r;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return r;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return r;
            r.append(buf, n);
        }
    }
    QByteArray trocar(const QByteArray& quadro, int ms = 150)
    {
        enviar(quadro);
        return ler(ms);
    }

private:
    int m_fd;
};

QByteArray quadro(const QByteArray& prefixado)
{
    unsigned s = 0;
    for (const char c : prefixado)
        s += static_cast<unsigned char>(c);
    const int n = int(prefixado.size()) + 2;
    QByteArray q;
    q.append('\x02').append(char(n & 0xFF)).append(char(n >> 8)).append(prefixado);
    q.append(char(s & 0xFF)).append(char((s >> 8) & 0xFF));
    return q;
}

TEST(EmuladorBematech, PedidoDeStatusNosDoisProtocolos)
{
    ecfteste::PortasCOMIsoladas portas;
    const QByteArray antigo("\x02\x04\x00\x1B\x13\x2E\x00", 7);
    const QByteArray mfd("\x02\x04\x00\x1C\x13\x2F\x00", 7);
    // The helper agrees with the hand-written frames, so the other cases may use it.
    EXPECT_BYTES(quadro("\x1B\x13"), antigo);
    EXPECT_BYTES(quadro("\x1C\x13"), mfd);
    {
        EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD);
        Ponta p(emu.caminho());
        EXPECT_BYTES(p.trocar(mfd), QByteArray("\x06\x00\x00\x00\x00", 5));
        // the same printer answers an ESC-framed command in the old layout
        EXPECT_BYTES(p.trocar(antigo), QByteArray("\x06\x00\x00", 3));
        emu.estado().estado = estVenda;
        EXPECT_BYTES(p.trocar(mfd), QByteArray("\x06\x02\x00\x00\x00", 5));
    }
    {
        EmuladorBematech emu(8, EmuladorBematech::Protocolo::Antigo);
        Ponta p(emu.caminho());
        EXPECT_BYTES(p.trocar(mfd), QByteArray("\x15", 1));
        EXPECT_BYTES(p.trocar(antigo), QByteArray("\x06\x00\x00", 3));
        EXPECT_EQ(emu.quadros().size(), 2);
        EXPECT_EQ(emu.comandos(), QList<QByteArray>{QByteArray("\x1B\x13")});
    }
}

TEST(EmuladorBematech, SomaOuTamanhoErradosRecusadosComNAKEONadaCorre)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD);
    Ponta p(emu.caminho());
    const struct {
        const char* caso;
        QByteArray quadro;
    } casos[] = {
        {"soma baixa errada", QByteArray("\x02\x04\x00\x1C\x13\x30\x00", 7)},
        {"soma alta errada", QByteArray("\x02\x04\x00\x1C\x13\x2F\x01", 7)},
        {"tamanho abaixo de 3", QByteArray("\x02\x02\x00\x1C\x13", 5)},
        {"tamanho acima do maior comando", QByteArray("\x02\xFF\x7F\x1C\x13", 5)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_BYTES(p.trocar(c.quadro), QByteArray("\x15", 1));
    }
    // garbage before the STX is skipped; a frame left half-sent is forgotten
    EXPECT_BYTES(p.trocar(QByteArray("\xAA\x55", 2) + quadro("\x1C\x13")), QByteArray("\x06\x00\x00\x00\x00", 5));
    p.enviar(quadro("\x1C\x13").left(4));
    ::usleep(400 * 1000);
    EXPECT_BYTES(p.trocar(quadro("\x1C\x13")), QByteArray("\x06\x00\x00\x00\x00", 5));
    EXPECT_EQ(emu.estado().COO, 0);
}

TEST(EmuladorBematech, RegistradoresEmBCDOuCruComOsTamanhosDaTabela)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD);
    emu.estado().COO = 1234;
    emu.estado().relogio = QDateTime(QDate(2026, 12, 19), QTime(23, 59, 30));
    emu.estado().aliquotas.insert(3, {plat::Decimal(5), true});
    emu.estado().aliquotas.insert(10, {plat::Decimal(2), true});
    Ponta p(emu.caminho());
    const QByteArray st("\x00\x00\x00\x00", 4);
    EXPECT_BYTES(p.trocar(quadro("\x1C#\x06")), QByteArray("\x06\x00\x12\x34", 4) + st);
    EXPECT_BYTES(p.trocar(quadro("\x1C#\x17")), QByteArray("\x06\x19\x12\x26\x23\x59\x30", 7) + st);
    // ISS flags: rate 3 is bit 5 of the first byte, rate 10 bit 6 of the second
    EXPECT_BYTES(p.trocar(quadro("\x1C#\x1D")), QByteArray("\x06\x20\x40", 3) + st);
    EXPECT_EQ(p.trocar(quadro("\x1C#\x31")).size(), 1 + 620 + 4);
    EXPECT_EQ(p.trocar(quadro("\x1C# ")).size(), 1 + 1925 + 4);
    EXPECT_BYTES(p.trocar(quadro("\x1C#\x28")), QByteArray("\x06") + QByteArray("BE0910101000112233  ") + st);
    // an old printer refuses the detail memory's registers, with zeros of the register's size
    EmuladorBematech antigo(9, EmuladorBematech::Protocolo::Antigo);
    Ponta a(antigo.caminho());
    EXPECT_BYTES(a.trocar(quadro("\x1B#\x29")), QByteArray("\x06\x00\x00\x00\x00\x80", 6));
    EXPECT_BYTES(a.trocar(quadro("\x1B#\x01")), QByteArray("\x06\x03\x10\x00\x00", 5));
}

TEST(EmuladorBematech, FalhasRoteirizadasNoComandoENaOcorrenciaPedidos)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD);
    Ponta p(emu.caminho());
    const QByteArray status = quadro("\x1C\x13");
    const QByteArray coo = quadro("\x1C#\x06");
    emu.falharComando('#', FalhaBematech::silencio(), 2);
    emu.falharComando('#', FalhaBematech::nak());
    emu.falharComando(0x13, FalhaBematech::ackInvalido(0x07));
    emu.falharComando(0x13, FalhaBematech::status(0x40, 0, 0, true));
    emu.falharComando(QByteArray(), FalhaBematech::status(0, 0x10, 14));
    EXPECT_BYTES(p.trocar(coo), QByteArray("\x15", 1));
    EXPECT_BYTES(p.trocar(coo), QByteArray());
    EXPECT_BYTES(p.trocar(status), QByteArray("\x07", 1));
    EXPECT_BYTES(p.trocar(status), QByteArray("\x06\x40\x00\x00\x00", 5));
    EXPECT_BYTES(p.trocar(coo), QByteArray("\x06\x00\x00\x00\x00\x10\x0E\x00", 8));
    EXPECT_BYTES(p.trocar(coo), QByteArray("\x06\x00\x00\x00\x00\x00\x00\x00", 8));
}

}  // namespace
