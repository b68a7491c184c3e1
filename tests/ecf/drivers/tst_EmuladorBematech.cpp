// The emulated Bematech printer itself, where a fault of it would mislead every driver test: raw
// frames written on its pseudo-terminal and answered byte for byte in both protocols, a bad sum or
// length refused with NAK, the scripted faults on the command they name, and the state file after
// a receipt. The frames are written by hand from the protocol's table: STX, length low and high,
// the prefixed command, its 16-bit sum low byte first.
#include "CaminhosTeste.h"
#include "EmuladorBematech.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"
#include "ProgramaEmulador.h"

#include <Bytes.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::EmuladorBematech;
using ecfteste::FalhaBematech;

namespace {

using Ponta = ecfteste::PontaECF;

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

// A text reply is its status, the text and ETX, or the status alone when refused; a long print holds
// the status request's bytes back until it ends, or for good when that is over 1.5 s away.
TEST(EmuladorBematech, RespostaDeTextoEImpressaoLonga)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD);
    emu.estado().COO = 7;
    Ponta p(emu.caminho());
    const QByteArray st("\x00\x00\x00\x00", 4);
    const QByteArray x = quadro("\x1C" "E");
    const QByteArray texto = p.trocar(x);
    EXPECT_TRUE(texto.startsWith(QByteArray("\x06") + st + "LEITURA X\nCOO: 000007\n")) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith('\x03'));
    emu.falharComando('E', FalhaBematech::status(0, 0x01, 18));
    EXPECT_BYTES(p.trocar(x), QByteArray("\x06\x00\x01\x12\x00", 5));

    const QByteArray status = quadro("\x1C\x13");
    emu.impressaoLonga(600);
    EXPECT_BYTES(p.trocar(quadro("\x1C\x06")), QByteArray("\x06") + st);
    EXPECT_BYTES(p.trocar(status), QByteArray("\x06", 1));
    EXPECT_BYTES(p.ler(), st);
    emu.impressaoLonga(3000);
    EXPECT_BYTES(p.trocar(quadro("\x1C\x06")), QByteArray("\x06") + st);
    EXPECT_BYTES(p.trocar(status), QByteArray("\x06", 1));
    EXPECT_EQ(emu.estado().COO, 9);
}

// A whole receipt on the detail memory's printer, a Z, and the file every driver test reads.
TEST(EmuladorBematech, CupomEReducaoZNoArquivoDeEstado)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("bematech.estado"));
    const QByteArray ok("\x06\x00\x00\x00\x00", 5);
    {
        EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD, arquivo);
        emu.estado().aliquotas.insert(1, {plat::Decimal(18), false});
        emu.estado().formasPagamento.insert(1, {QStringLiteral("Dinheiro"), {}, false});
        emu.estado().formasPagamento.insert(2, {QStringLiteral("Cartao"), {}, true});
        emu.estado().relogio = QDateTime(QDate(2026, 12, 19), QTime(10, 0));
        Ponta p(emu.caminho());
        // form B: rate, price (9), quantity (7), discount and addition (10), department, 20 zeros, unit
        auto formaB = [](const char* preco, const char* desconto, const QByteArray& codigoDescricao) {
            return QByteArray("\x1C?01") + preco + "0001000" + desconto + "0000000000" + "01" + QByteArray(20, '0') +
                   "UN" + codigoDescricao;
        };
        auto z14 = [](const char* centavos) { return QByteArray(centavos).rightJustified(14, '0'); };
        const struct {
            const char* passo;
            QByteArray comando;
            QByteArray resposta;
        } passos[] = {
            {"abre", QByteArray("\x1C\x00", 2), ok},
            {"3,00", formaB("000003000", "0000000000", QByteArray("123\0CAFE\0", 9)), ok},
            {"10,00 - 1,00", formaB("000010000", "0000000100", QByteArray("9\0BOLO\0", 7)), ok},
            {"sem o subtotal, nenhum pagamento", "\x1CH01" + z14("500"), QByteArray("\x06\x00\x01\x17\x00", 5)},
            {"subtotal - 1,00", "\x1C d" + z14("100"), ok},
            {"item depois do subtotal", formaB("000001000", "0000000000", QByteArray("9\0X\0", 4)),
             QByteArray("\x06\x00\x01\xA9\x00", 5)},
            {"forma não programada", "\x1CH03" + z14("500"), QByteArray("\x06\x00\x01\x14\x00", 5)},
            {"5,00", "\x1CH01" + z14("500"), ok},
            {"fecha sem cobrir o total", "\x1C\"Obrigado\n", QByteArray("\x06\x00\x01\x26\x00", 5)},
            {"7,00", "\x1CH02" + z14("700") + "Cartao", ok},
            {"fecha", "\x1C\"Obrigado\n", ok},
            {"Z", QByteArray("\x1C\x05", 2), ok},
        };
        for (const auto& passo : passos) {
            SCOPED_TRACE(passo.passo);
            EXPECT_BYTES(p.trocar(quadro(passo.comando)), passo.resposta);
        }
        // the last Z in 1242 digits: CRZ, COO, the grand total and rate 01's total
        const QByteArray z = p.trocar(quadro("\x1CX"));
        ASSERT_EQ(z.size(), 1 + 621 + 4);
        const QByteArray d = EmuladorBematech::digitosBCD(z.mid(1, 621));
        EXPECT_EQ(d.mid(6, 4), "0001");
        EXPECT_EQ(d.mid(10, 6), "000002");
        EXPECT_EQ(d.mid(300, 18), QByteArray("1300").rightJustified(18, '0'));
        EXPECT_EQ(d.mid(318, 14), QByteArray("1100").rightJustified(14, '0'));
        EXPECT_EQ(d.mid(626, 14), QByteArray("200").rightJustified(14, '0'));
        EXPECT_EQ(d.mid(1236, 6), "191226");
    }
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.COO, 2);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.grandeTotal, plat::Decimal(13));
    EXPECT_TRUE(e.totais.isEmpty());
    // the day's payments went with the Z into its snapshot
    EXPECT_EQ(e.formasPagamento.value(2).total, plat::Decimal());
    EXPECT_EQ(e.formasPagamento.value(2).descricao, "Cartao");
    EXPECT_EQ(e.outros.value(QStringLiteral("Bematech.UltimaZ.Pagamento.01")), "N;5.00;Dinheiro");
    EXPECT_EQ(e.outros.value(QStringLiteral("Bematech.UltimaZ.Pagamento.02")), "S;7.00;Cartao");
    EXPECT_EQ(e.outros.value(QStringLiteral("Bematech.UltimaZ.Bematech.Troco")), "1.00");
    EXPECT_EQ(e.outros.value(QStringLiteral("Bematech.UltimaZ.Total.01")), "11.00");
    EXPECT_EQ(e.outros.value(QStringLiteral("Bematech.UltimaZ.VendaBruta")), "13.00");
    EXPECT_EQ(e.diaUltimaZ, QDate(2026, 12, 19));
    // the same day takes no more documents
    EmuladorBematech emu(8, EmuladorBematech::Protocolo::MFD, arquivo);
    Ponta p(emu.caminho());
    EXPECT_BYTES(p.trocar(quadro(QByteArray("\x1C\x00", 2))), QByteArray("\x06\x00\x01\x3F\x00", 5));
}

// An old printer: form C, and no open receipt cancelled before it holds an item.
TEST(EmuladorBematech, ImpressoraAntigaNaoCancelaCupomSemItem)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorBematech emu(8, EmuladorBematech::Protocolo::Antigo);
    emu.estado().aliquotas.insert(1, {plat::Decimal(18), false});
    Ponta p(emu.caminho());
    const QByteArray ok("\x06\x00\x00", 3);
    EXPECT_BYTES(p.trocar(quadro(QByteArray("\x1B\x00", 2))), ok);
    EXPECT_BYTES(p.trocar(quadro("\x1B\x0E")), QByteArray("\x06\x00\x04", 3));
    EXPECT_BYTES(p.trocar(quadro("\x1B\x09" "7891234567890" + QByteArray("ARROZ").leftJustified(29, ' ') +
                                 "01" "0002" "00000150" "0000")),
                 ok);
    EXPECT_BYTES(p.trocar(quadro("\x1B\x0E")), ok);
    EXPECT_EQ(emu.estado().estado, estLivre);
    EXPECT_EQ(emu.estado().cancelamentos, plat::Decimal(3));
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("01")), plat::Decimal());
    EXPECT_EQ(emu.estado().vendaBruta, plat::Decimal(3));
}

// The program: the path it prints leads to a printer of the chosen mode, its state goes to the file,
// and an interruption ends it cleanly.
TEST(EmuladorBematech, ProgramaServeNoCaminhoQueImprime)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("programa.estado"));
    const struct {
        const char* modo;
        QByteArray pedido, resposta;
    } casos[] = {
        {"bematech-mfd", quadro(QByteArray("\x1C\x00", 2)), QByteArray("\x06\x00\x00\x00\x00", 5)},
        {"bematech", quadro(QByteArray("\x1B\x00", 2)), QByteArray("\x06\x02\x01", 3)},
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
        // the second mode carries on from the first one's receipt, left open
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo);
        EXPECT_EQ(e.COO, 1);
        EXPECT_EQ(e.estado, estVenda);
    }
    QProcess errado;
    errado.start(CaminhoDefinido("KESTRUNOVA_EMULADOR_ECF"), {QStringLiteral("--modo"), QStringLiteral("outro")});
    ASSERT_TRUE(errado.waitForFinished(5000));
    EXPECT_EQ(errado.exitCode(), 2);
    EXPECT_TRUE(errado.readAllStandardError().contains("--modo bematech|bematech-mfd"));
}

}  // namespace
