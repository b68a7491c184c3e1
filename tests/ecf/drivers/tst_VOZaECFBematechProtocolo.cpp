// The Bematech link on its emulated printer, over a real pseudo-terminal: the frame byte for byte, the
// acknowledgement and its retries, the status bytes to their messages, the end of a reply and of the
// printing, activation with the protocol detection, the information registers, and replies that come
// garbled, cut short or padded. The expected frames are written by hand from the frame rule (STX,
// length low and high, the prefixed command, its 16-bit sum low byte first). Silence is real time on
// the line with a TimeOut of 1 second; the waits that would be long run on the program's clock.
#include "DonoECFTeste.h"
#include "EmuladorBematech.h"
#include "FalhaECF.h"
#include "RespondedorTeste.h"

#include <Bytes.h>
#include <VOZaDevice.h>
#include <VOZaECFBematech.h>

#include <Relogio.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorBematech;
using ecfteste::FalhaBematech;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::RespostaBematech;
using Protocolo = ecfteste::EmuladorBematech::Protocolo;

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

const QByteArray statusESC = hex("02 04 00 1B 13 2E 00");
const QByteArray statusFS = hex("02 04 00 1C 13 2F 00");
// Register 17 (the fiscal flags): "#" and the register's number.
const QByteArray registrador17FS = hex("02 05 00 1C 23 11 50 00");

FalhaECF semResposta(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), texto};
}
FalhaECF erroImpressora(const char* linhas)
{
    return semResposta(QStringLiteral("Erro retornado pela Impressora: Bematech\r\n\r\n") + QString::fromUtf8(linhas));
}
const FalhaECF semPapel{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")};
const FalhaECF naoResponde{QStringLiteral("EVOZaECFTimeOut"),
                           QStringLiteral("Impressora Bematech não está respondendo")};
const FalhaECF nenhuma{};

// The driver with the protocol variant reachable, for the frames built without a printer.
class BematechTeste : public TVOZaECFBematech {
public:
    using TVOZaECFBematech::fs25MFD;
    using TVOZaECFBematech::TVOZaECFBematech;
};

// A command code no Bematech printer knows, answered by the tests' own handlers.
constexpr quint8 comandoTeste = 0xF0;

struct Bancada {
    explicit Bancada(Protocolo p = Protocolo::MFD, const QString& arquivoEstado = QString())
        : emu(8, p, arquivoEstado), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        // A pseudo-terminal has no CTS to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
    }
    // A text reply from the test's command.
    void textoDe(const QByteArray& texto)
    {
        emu.tratarComando(
            comandoTeste,
            [texto](const QByteArray&, ecfteste::EstadoFiscalEmulado&) { return RespostaBematech{texto}; }, -1);
    }
    QByteArray pedirTexto()
    {
        ecf.SetBytesResp(-1);
        return ecf.EnviaComando(QByteArray(1, char(comandoTeste)));
    }
    EmuladorBematech emu;
    DonoECFTeste dono;
    BematechTeste ecf;
};

// The machine's clock, with the program's pauses recorded (and really waited).
class RelogioContado : public plat::IRelogio {
public:
    QDateTime agora() const override { return QDateTime::currentDateTime(); }
    void esperar(int ms) override
    {
        {
            std::lock_guard t(m_mutex);
            m_esperas.push_back(ms);
        }
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }
    int quantas(int ms) const
    {
        std::lock_guard t(m_mutex);
        return int(std::count(m_esperas.begin(), m_esperas.end(), ms));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_esperas;
};

class Relogio {
public:
    explicit Relogio(plat::IRelogio* r) { plat::DefinirRelogio(r); }
    ~Relogio() { plat::DefinirRelogio(nullptr); }
};

class ProtocoloBematech : public ::testing::Test {
protected:
    void ativar(Bancada& b)
    {
        b.ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        b.ecf.Ativar();
        b.emu.limparQuadros();
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // After a failure: the driver free, and the next command answered as the printer has it.
    void linhaAindaServe(Bancada& b)
    {
        EXPECT_FALSE(b.ecf.AguardandoResposta());
        EXPECT_EQ(b.ecf.BytesResp(), 0);
        b.emu.limparQuadros();
        EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
        EXPECT_EQ(b.emu.quadros().size(), 1);
    }

    QTemporaryDir tmp;
    testsupport::RespondedorTeste resp;
};

// --- the frame ---------------------------------------------------------------------------------------

TEST(QuadroBematech, MontadoPelaRegraDoQuadro)
{
    DonoECFTeste dono;
    BematechTeste ecf(&dono);
    const struct {
        bool mfd;
        QByteArray comando;
        QByteArray quadro;
    } casos[] = {
        // the status request
        {false, "\x13", statusESC},
        {true, "\x13", statusFS},
        // a subtotal discount of 1,50: " d" and fourteen digits
        {false, " d00000000000150", hex("02 13 00 1B 20 64 30 30 30 30 30 30 30 30 30 30 30 31 35 30 45 03")},
        {true, " d00000000000150", hex("02 13 00 1C 20 64 30 30 30 30 30 30 30 30 30 30 30 31 35 30 46 03")},
        // a payment of 10,00 by method 01: "H", the index, fourteen digits
        {false, "H0100000000001000", hex("02 14 00 1B 48 30 31 30 30 30 30 30 30 30 30 30 30 31 30 30 30 65 03")},
        {true, "H0100000000001000", hex("02 14 00 1C 48 30 31 30 30 30 30 30 30 30 30 30 30 31 30 30 30 66 03")},
        // a command that already begins with ESC or FS goes as given, whatever the variant: so
        // the old printers' partial totalizers (code 27) go with their prefix written out
        {false, "\x1B\x1B", hex("02 04 00 1B 1B 36 00")},
        {true, "\x1B\x1B", hex("02 04 00 1B 1B 36 00")},
        {false, "\x1C#\x11", registrador17FS},
        {true, "\x1B\x13", statusESC},
        {true, "", ""},
    };
    for (const auto& c : casos) {
        ecf.fs25MFD = c.mfd;
        EXPECT_BYTES(ecf.MontaPacote(c.comando), c.quadro) << testsupport::Dump(c.comando) << " mfd " << c.mfd;
    }

    // 301 bytes, 302 with the prefix: length 304 = 48 + 1 × 256; sum 27 + 72 + 300 × 65 = 19599 =
    // 0x4C8F, low byte first
    ecf.fs25MFD = false;
    const QByteArray longo = "H" + QByteArray(300, 'A');
    EXPECT_BYTES(ecf.MontaPacote(longo), hex("02 30 01 1B") + longo + hex("8F 4C"));
}

TEST(QuadroBematech, SoACKE255SaoAceitos)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(TVOZaECFBematech::ACKValido(b), b == 6 || b == 255) << b;
}

// --- the acknowledgement -----------------------------------------------------------------------------

TEST_F(ProtocoloBematech, AckFalhoRepetidoDuasVezesDepoisPerguntaLerACK)
{
    const char* const rodape =
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
        "experimente desligar a impressora durante 5 seg,\r\n"
        "liga-la novamente, e repetir a operação...";
    const struct {
        FalhaBematech falha;
        const char* mensagem;
    } casos[] = {
        {FalhaBematech::ackInvalido(0), "Impressora Bematech não responde (ACK = 0)"},
        {FalhaBematech::nak(), "Impressora Bematech não reconheceu o Comando\r\n (ACK = 21)"},
        {FalhaBematech::ackInvalido(0x41), "Erro. Resposta da Impressora Bematech inválida\r\n (ACK = 65)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        Bancada b;
        ativar(b);
        QStringList perguntas;
        QList<bool> respostas;
        b.ecf.OnMsgRetentar = [&](const QString& m, const QString& situacao, bool& r) {
            perguntas << situacao + QLatin1Char('|') + m;
            r = !respostas.isEmpty() && respostas.takeFirst();
        };
        const QString pergunta = QStringLiteral("LerACK|") + QString::fromUtf8(c.mensagem) + QString::fromUtf8(rodape);

        // two failures: repeated in silence, 100 ms apart on the program's clock
        {
            RelogioContado relogio;
            const Relogio instalado(&relogio);
            b.emu.falharComando("#", c.falha, 1, 2);
            EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
            EXPECT_EQ(b.emu.quadros(), QList<QByteArray>(3, registrador17FS));
            EXPECT_TRUE(perguntas.isEmpty());
            EXPECT_EQ(relogio.quantas(100), 2);
            EXPECT_EQ(b.ecf.ACK(), 6);
        }
        // the third asks; Yes sends again
        b.emu.limparQuadros();
        b.emu.falharComando("#", c.falha, 1, 3);
        respostas = {true};
        EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
        EXPECT_EQ(b.emu.quadros(), QList<QByteArray>(4, registrador17FS));
        EXPECT_EQ(perguntas, QStringList{pergunta});
        // every later failure of the same command asks again; No raises the last failure
        perguntas.clear();
        b.emu.limparQuadros();
        b.emu.falharComando("#", c.falha, 1, 4);
        respostas = {true, false};
        EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }),
                  semResposta(QString::fromUtf8(c.mensagem)));
        EXPECT_EQ(b.emu.quadros(), QList<QByteArray>(4, registrador17FS));
        EXPECT_EQ(perguntas, (QStringList{pergunta, pergunta}));
        EXPECT_TRUE(log().contains(" RX <- ACK = " + QByteArray::number(b.ecf.ACK()) + " Falha: 3\r\n"))
            << log().toStdString();
        linhaAindaServe(b);
    }
}

TEST_F(ProtocoloBematech, PerguntaLerACKNaCaixaDoSistema)
{
    Bancada b;
    ativar(b);
    b.emu.falharComando("#", FalhaBematech::nak(), 1, 3);
    resp.responderProxima(false);
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }),
              semResposta(QStringLiteral("Impressora Bematech não reconheceu o Comando\r\n (ACK = 21)")));
    ASSERT_EQ(resp.mensagens().size(), 1);
    EXPECT_TRUE(resp.mensagens().at(0).pergunta);
    EXPECT_EQ(resp.textos().at(0), QStringLiteral("Impressora Bematech não reconheceu o Comando\r\n (ACK = 21)\r\n\r\n"
                                                  "Se o problema persistir, verifique os cabos, ou\r\n"
                                                  "experimente desligar a impressora durante 5 seg,\r\n"
                                                  "liga-la novamente, e repetir a operação...\r\n\r\n"
                                                  "Deseja tentar novamente ?"));
    // without Retentar nobody is asked
    b.ecf.SetRetentar(false);
    b.emu.falharComando("#", FalhaBematech::nak(), 1, 3);
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }).classe,
              QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(resp.mensagens().size(), 1);
}

TEST_F(ProtocoloBematech, Ack255Aceito)
{
    Bancada b;
    ativar(b);
    // the printer sends 255 in place of the ACK, then the register's reply: its byte, ST1, ST2, ST3
    b.emu.falharComando("#", FalhaBematech::ackInvalido(0xFF));
    QTimer::singleShot(200, [&] { b.emu.enviar(hex("2A 00 00 00 00")); });
    QByteArray lido;
    EXPECT_EQ(falhaDe([&] { lido = b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
    EXPECT_BYTES(lido, hex("2A"));
    EXPECT_EQ(b.ecf.ACK(), 255);
    EXPECT_EQ(b.emu.quadros().size(), 1);
}

// --- the status bytes --------------------------------------------------------------------------------

TEST_F(ProtocoloBematech, StatusDoProtocoloAntigoEmMensagens)
{
    Bancada b(Protocolo::Antigo);
    ativar(b);
    ASSERT_FALSE(b.ecf.ProtocoloMFD());
    // paper low beside a refusal only warns
    int avisos = 0;
    b.ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    const QByteArray pedidoStatus(1, '\x13');
    const struct {
        quint8 st1, st2;
        QByteArray comando;  // empty: a register read
        FalhaECF falha;
    } casos[] = {
        {0x01, 0, {}, erroImpressora("Número de parâmetros de CMD inválido\r\n")},
        {0x02, 0, {}, erroImpressora("Cupom aberto\r\n")},
        // a receipt open is the state the status request asks about, not a refusal
        {0x02, 0, pedidoStatus, nenhuma},
        {0x03, 0, pedidoStatus, erroImpressora("Número de parâmetros de CMD inválido\r\n")},
        {0x04, 0, {}, erroImpressora("Comando inexistente\r\n")},
        {0x08, 0, {}, erroImpressora("Primeiro dado de CMD não foi ESC (27d)\r\n")},
        {0x10, 0, {}, erroImpressora("Impressora em erro\r\n")},
        {0x20, 0, {}, erroImpressora("Erro no relógio\r\n")},
        {0x80, 0, {}, semPapel},
        {0x90, 0, {}, semPapel},
        {0, 0x01, {}, erroImpressora("Comando não executado\r\n")},
        {0, 0x02, {}, erroImpressora("CGC/IE do proprietário não programados\r\n")},
        {0, 0x04, {}, erroImpressora("Cancelamento não permitido\r\n")},
        {0, 0x08, {}, erroImpressora("Capacidade de alíquotas programáveis lotada\r\n")},
        {0, 0x10, {}, erroImpressora("Alíquota não programada\r\n")},
        {0, 0x20, {}, erroImpressora("Erro na Memória RAM CMOS não volátil\r\n")},
        {0, 0x40, {}, erroImpressora("Memória fiscal lotada\r\n")},
        {0, 0x80, {}, erroImpressora("Tipo de parâmetro de CMD inválido\r\n")},
        // bit by bit, each bit of ST1 before the same bit of ST2
        {0x04, 0x01, {}, erroImpressora("Comando não executado\r\nComando inexistente\r\n")},
        {0x41, 0x80, {},
         erroImpressora("Número de parâmetros de CMD inválido\r\nTipo de parâmetro de CMD inválido\r\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << int(c.st1) << " " << int(c.st2) << " " << testsupport::Dump(c.comando));
        b.emu.falharComando(c.comando.isEmpty() ? QByteArray("#") : c.comando, FalhaBematech::status(c.st1, c.st2));
        EXPECT_EQ(falhaDe([&] {
                      if (c.comando.isEmpty())
                          b.ecf.RetornaInfoECF(QStringLiteral("17"));
                      else
                          b.ecf.EnviaComando(c.comando);
                  }),
                  c.falha);
        EXPECT_EQ(b.ecf.ST1(), c.st1);
        EXPECT_EQ(b.ecf.ST2(), c.st2);
        EXPECT_EQ(b.ecf.BytesResp(), 0);
    }
    EXPECT_EQ(avisos, 1);
    linhaAindaServe(b);
}

TEST_F(ProtocoloBematech, ST3DasImpressorasComMFD)
{
    Bancada b;
    ativar(b);
    ASSERT_TRUE(b.ecf.ProtocoloMFD());
    const struct {
        quint8 st1, st2;
        quint16 st3;
        FalhaECF falha;
    } casos[] = {
        {0x04, 0, 1, erroImpressora("Comando inválido\r\n")},
        {0, 0x01, 18, erroImpressora("Comando não efetivado\r\n")},
        {0, 0x01, 165, erroImpressora("Descrição do primeiro item do Bilhete de passagem diferente de “TARIFA”\r\n")},
        {0, 0x01, 218, erroImpressora("Cancelamento de Acréscimo/Desconto não permitido\r\n")},
        // the high byte counts: 0x0107 is 263, no code of the table
        {0, 0x01, 0x0107, nenhuma},
        {0x01, 0, 219, nenhuma},
        // a code without ST1 and ST2 is no refusal
        {0, 0, 7, nenhuma},
        {0x01, 0, 11, semPapel},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.st3);
        b.emu.falharComando("#", FalhaBematech::status(c.st1, c.st2, c.st3));
        EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), c.falha);
        EXPECT_EQ(b.ecf.ST3(), c.st3);
    }
    linhaAindaServe(b);
}

TEST_F(ProtocoloBematech, PoucoPapelSoAvisaEFimDePapelPeloTratamentoDaBase)
{
    Bancada b(Protocolo::Antigo);
    ativar(b);
    int avisos = 0, semPapelTratado = 0;
    b.ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    b.emu.falharComando("#", FalhaBematech::status(0x40, 0, 0, true));
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(b.ecf.ST1(), 0x40);
    // the out-of-paper event takes the end of paper in place of the error
    b.ecf.OnErrorSemPapel = [&](TVOZaECFClass*) { ++semPapelTratado; };
    b.emu.falharComando("#", FalhaBematech::status(0x80, 0));
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
    EXPECT_EQ(semPapelTratado, 1);
    // a paper error ignored for one command
    b.ecf.OnErrorSemPapel = nullptr;
    b.ecf.SetIgnorarErroSemPapel(true);
    b.emu.falharComando("#", FalhaBematech::status(0x80, 0));
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
    b.emu.falharComando("#", FalhaBematech::status(0x80, 0));
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), semPapel);
}

// --- the end of a reply ------------------------------------------------------------------------------

TEST_F(ProtocoloBematech, TextoTerminaComETXEUmSegundoDeSilencio)
{
    Bancada b;
    ativar(b);
    b.textoDe("LEITURA X");
    QElapsedTimer t;
    t.start();
    EXPECT_BYTES(b.pedirTexto(), "LEITURA X");
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_EQ(b.ecf.BytesResp(), 0);

    // an ETX inside the text and the rest half a second later: read on, not cut at the first
    b.textoDe(QByteArray("AB\x03" "CD", 5));
    // ACK, ST1, ST2, ST3 low and high, "AB", ETX
    b.emu.pausarApos(8, 500);
    t.restart();
    EXPECT_BYTES(b.pedirTexto(), QByteArray("AB\x03" "CD", 5));
    EXPECT_GE(t.elapsed(), 1500);

    // a refused text comes as its status bytes alone: no text to wait for
    b.emu.falharComando(comandoTeste, FalhaBematech::status(0, 0x01, 18));
    EXPECT_EQ(falhaDe([&] { b.pedirTexto(); }), erroImpressora("Comando não efetivado\r\n"));
    linhaAindaServe(b);
}

TEST_F(ProtocoloBematech, TextoDoProtocoloAntigoSemST3)
{
    Bancada b(Protocolo::Antigo);
    ativar(b);
    b.textoDe("0310");
    EXPECT_EQ(b.ecf.ST3(), 0);
}

TEST_F(ProtocoloBematech, RespostaFixaCurtaEsperaOTempoDaBase)
{
    Bancada b;
    ativar(b);
    b.ecf.SetRetentar(false);
    // ACK, the register's byte, ST1: ST2 and ST3 never come
    b.emu.cortarApos(3);
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), naoResponde);
    EXPECT_EQ(b.ecf.RespostaComando().size(), 2);
    const QByteArray l = log();
    EXPECT_TRUE(l.contains(" RespostaComando: ")) << l.toStdString();
    EXPECT_TRUE(l.contains("Impressora Bematech não está respondendo"));
    linhaAindaServe(b);
}

// --- bad input ---------------------------------------------------------------------------------------

TEST_F(ProtocoloBematech, BytesEstranhosTerminamNumErroClaro)
{
    Bancada b(Protocolo::Antigo);
    ativar(b);
    b.ecf.SetRetentar(false);
    const QByteArray bom = b.ecf.RetornaInfoECF(QStringLiteral("17"));
    // the register's reply as the printer sends it after its ACK: the byte, ST1, ST2
    const QByteArray resposta = bom + QByteArray(2, '\0');
    QRandomGenerator gerador(94);
    QByteArray aleatorios;
    for (int i = 0; i < 24; ++i)
        aleatorios += char(gerador.bounded(7, 255));
    const QByteArray ack(1, '\x06');
    const struct {
        const char* caso;
        std::function<void()> preparar;
        FalhaECF falha;
        // what the log shows as received
        QByteArray recebido;
    } casos[] = {
        // bytes where the acknowledgement belongs, and the printer's answer behind them: not sent
        // again, it has been taken
        {"aleatórios antes", [&] { b.emu.lixoAntes(aleatorios); },
         semResposta(QStringLiteral("Erro. Resposta da Impressora Bematech inválida\r\n (ACK = %1 seguido de 27 bytes)")
                         .arg(quint8(aleatorios.at(0)))),
         aleatorios + ack + resposta},
        {"lixo antes", [&] { b.emu.lixoAntes("\x15\x13"); },
         semResposta(
             QStringLiteral("Erro. Resposta da Impressora Bematech inválida\r\n (ACK = 21 seguido de 5 bytes)")),
         "\x15\x13" + ack + resposta},
        // a fixed reply longer than its bytes is nobody's answer
        {"bytes depois", [&] { b.emu.extraApos("AB"); },
         semResposta(QStringLiteral("Erro. Resposta da Impressora Bematech inválida\r\n (5 bytes, esperados 3)")),
         resposta + "AB"},
        {"aleatórios depois", [&] { b.emu.extraApos(aleatorios); },
         semResposta(QStringLiteral("Erro. Resposta da Impressora Bematech inválida\r\n (27 bytes, esperados 3)")),
         resposta + aleatorios},
        // the reply carries no check of its own: a byte changed on the way shows only in the
        // status bytes (ACK, the register's byte, ST1)
        {"status trocado", [&] { b.emu.trocarByte(2, '\x10'); }, erroImpressora("Impressora em erro\r\n"),
         bom + "\x10" + '\0'},
        {"sem status", [&] { b.emu.cortarApos(2); }, naoResponde, bom},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        b.emu.limparQuadros();
        c.preparar();
        EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), c.falha);
        // sent once: nothing the printer may have taken goes twice
        EXPECT_EQ(b.emu.quadros().size(), 1);
        const QByteArray linhaLog = "    RX <- " + TVOZaDevice::TraduzirBytes(c.recebido) + "\r\n";
        EXPECT_TRUE(log().contains(linhaLog)) << linhaLog.toStdString() << "\n" << log().toStdString();
        linhaAindaServe(b);
        EXPECT_BYTES(b.ecf.RetornaInfoECF(QStringLiteral("17")), bom);
    }
}

TEST_F(ProtocoloBematech, UmComandoQueImprimeNuncaVaiDuasVezes)
{
    const QString arquivo = tmp.filePath(QStringLiteral("estado.txt"));
    Bancada b(Protocolo::MFD, arquivo);
    ativar(b);
    b.ecf.SetRetentar(false);
    // a command of the test's that prints one document: COO up by one
    constexpr quint8 imprime = comandoTeste + 1;
    b.emu.tratarComando(imprime, [](const QByteArray&, ecfteste::EstadoFiscalEmulado& e) {
        ++e.COO;
        return RespostaBematech{};
    });
    const struct {
        const char* caso;
        std::function<void()> preparar;
        QString classe;
        int quadros;
    } casos[] = {
        {"tudo certo", [] {}, QString(), 1},
        // refused before it ran: sent again, printed once
        {"NAK", [&] { b.emu.falharComando(imprime, FalhaBematech::nak()); }, QString(), 2},
        {"ACK trocado", [&] { b.emu.falharComando(imprime, FalhaBematech::ackInvalido(0x41)); }, QString(), 2},
        {"silêncio", [&] { b.emu.falharComando(imprime, FalhaBematech::silencio()); }, QString(), 2},
        // answered with noise around the answer: printed once, and the driver says it cannot tell
        {"lixo antes", [&] { b.emu.lixoAntes("\x41\x42"); }, QStringLiteral("EVOZaECFSemResposta"), 1},
        {"lixo depois", [&] { b.emu.extraApos("\x41\x42"); }, QStringLiteral("EVOZaECFSemResposta"), 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        b.emu.limparQuadros();
        c.preparar();
        EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando(QByteArray(1, char(imprime))); }).classe, c.classe);
        EXPECT_EQ(b.emu.quadros().size(), c.quadros);
        ecfteste::EstadoFiscalEmulado gravado;
        gravado.carregar(arquivo);
        EXPECT_EQ(gravado.COO, 1);
        b.emu.estado().COO = 0;
        b.emu.gravarEstado();
    }
    linhaAindaServe(b);
}

// --- the end of the printing -------------------------------------------------------------------------

TEST_F(ProtocoloBematech, FimDaImpressaoPorPedidosDeStatus)
{
    Bancada b;
    ativar(b);
    // printing half a second after its answer: the polls wait for it
    b.emu.impressaoLonga(500);
    b.ecf.SetAguardaImpressao(true);
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
    EXPECT_FALSE(b.ecf.AguardaImpressao());
    QList<QByteArray> quadros = b.emu.quadros();
    ASSERT_GE(quadros.size(), 2);
    EXPECT_BYTES(quadros.takeFirst(), registrador17FS);
    for (const QByteArray& q : quadros)
        EXPECT_BYTES(q, statusFS);
    const QByteArray l = log();
    EXPECT_TRUE(l.contains(" VerificaFimImpressao: Pedindo o Status (19)\r\n")) << l.toStdString();
    EXPECT_TRUE(l.contains(" VerificaFimImpressao: ACK = 6, OK... Aguardando ST1 e ST2\r\n"));

    // a print longer than the time-out: the first poll is acknowledged but gets no status for its
    // two seconds, the second sees the end. The program's clock moves a second at every poll, so
    // only the deadline each acknowledged poll starts again keeps the wait alive.
    b.emu.limparQuadros();
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    const Relogio instalado(&relogio);
    b.ecf.OnGravarLog = [&](const QString& linha, bool&) {
        if (linha.contains(QLatin1String("Pedindo o Status")))
            relogio.avancar(1000);
    };
    b.emu.impressaoLonga(2300);
    b.ecf.SetAguardaImpressao(true);
    const QDateTime inicio = relogio.agora();
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), nenhuma);
    EXPECT_GT(inicio.msecsTo(relogio.agora()), 2000);
    EXPECT_EQ(b.emu.quadros(), (QList<QByteArray>{registrador17FS, statusFS, statusFS}));
    EXPECT_TRUE(resp.mensagens().isEmpty());
    b.ecf.OnGravarLog = nullptr;
    linhaAindaServe(b);
}

TEST_F(ProtocoloBematech, MaisDeDezPedidosFalhosNumTextoDesistem)
{
    // the polls' pauses pass at once; the text's second of silence is real time on the line
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    const Relogio instalado(&relogio);
    Bancada b;
    ativar(b);
    b.ecf.SetRetentar(false);
    b.ecf.SetTimeOut(5);
    b.textoDe("RELATORIO");
    b.emu.falharComando(19, FalhaBematech::nak(), 1, 11);
    b.ecf.SetAguardaImpressao(true);
    EXPECT_EQ(falhaDe([&] { b.pedirTexto(); }),
              semResposta(QStringLiteral("VerificaFimImpressao: Impressora Bematech não está em linha")));
    EXPECT_EQ(b.emu.quadros().count(statusFS), 11);
    EXPECT_TRUE(log().contains(" VerificaFimImpressao: ACK = 21 - Falhas = 11 - Erro: EVOZaECFErro ACK não válido\r\n"))
        << log().toStdString();
    linhaAindaServe(b);

    // after a fixed reply the failures are not counted: the time-out ends the wait
    b.ecf.SetTimeOut(1);
    b.emu.limparQuadros();
    b.emu.falharComando(19, FalhaBematech::nak(), 1, 100);
    b.ecf.SetAguardaImpressao(true);
    EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QStringLiteral("17")); }), naoResponde);
    EXPECT_GE(b.emu.quadros().count(statusFS), 1);
}

// --- activation --------------------------------------------------------------------------------------

TEST_F(ProtocoloBematech, AtivacaoDetectaOProtocolo)
{
    const struct {
        Protocolo protocolo;
        const char* numSerie;
        const char* subModelo;
        bool comFS, mfd, termica;
        int colunas;
        const char* versao;
    } casos[] = {
        {Protocolo::MFD, "BE0910101000112233", "MP-4000 TH FI", true, true, true, 48, "010100"},
        {Protocolo::MFD, "BE0910101000112233", "MP-2100 FI", true, false, false, 48, "010100"},
        // the serial numbers of the 40-column printers
        {Protocolo::MFD, "5708110000001234", "MP-4000 TH FI", true, true, true, 40, "010100"},
        {Protocolo::Antigo, "5708110000001234", "", false, false, false, 40, "0310"},
        {Protocolo::Antigo, "BE0910101000112233", "", false, false, false, 48, "0310"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.numSerie << " " << c.subModelo);
        Bancada b(c.protocolo);
        b.emu.identidade.numSerie = c.numSerie;
        b.emu.identidade.subModelo = c.subModelo;
        b.emu.identidade.usuario = 7;
        EXPECT_EQ(b.ecf.Prop(), QStringLiteral("1"));
        b.ecf.Ativar();
        EXPECT_TRUE(b.ecf.Ativo());
        EXPECT_EQ(b.ecf.ProtocoloMFD(), c.comFS);
        EXPECT_EQ(b.ecf.MFD(), c.mfd);
        EXPECT_EQ(b.ecf.Termica(), c.termica);
        EXPECT_EQ(b.ecf.Colunas(), c.colunas);
        EXPECT_EQ(b.ecf.GetNumVersao(), QString::fromLatin1(c.versao));
        EXPECT_EQ(b.ecf.Prop(), QStringLiteral("7"));
        EXPECT_TRUE(b.ecf.Retentar());
        // the old printer refuses the FS frame: three tries nobody is asked about, then ESC
        const QList<QByteArray> quadros = b.emu.quadros();
        const QList<QByteArray> primeiros =
            c.protocolo == Protocolo::MFD ? QList<QByteArray>{statusFS}
                                          : QList<QByteArray>{statusFS, statusFS, statusFS, statusESC};
        EXPECT_EQ(quadros.mid(0, primeiros.size()), primeiros);
    }
    EXPECT_TRUE(resp.mensagens().isEmpty());
}

TEST_F(ProtocoloBematech, AtivacaoSemACKValidoDesativa)
{
    Bancada b;
    b.emu.falharComando(19, FalhaBematech::nak(), 1, 100);
    // the ESC try is the user's: with Retentar on, its third failure asks
    resp.responderProxima(false);
    EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"),
                                                          QStringLiteral("Erro inicializando a impressora Bematech")}));
    EXPECT_FALSE(b.ecf.Ativo());
    EXPECT_FALSE(b.dono.device()->Ativo());
    EXPECT_EQ(b.emu.quadros(), (QList<QByteArray>{statusFS, statusFS, statusFS, statusESC, statusESC, statusESC}));
    EXPECT_EQ(resp.mensagens().size(), 1);
    EXPECT_TRUE(b.ecf.Retentar());
}

TEST_F(ProtocoloBematech, SoPortaSerial)
{
    DonoECFTeste dono(tmp.filePath(QStringLiteral("ecf.txt")));
    TVOZaECFBematech ecf(&dono);
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora: Bematech requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("ecf.txt"))));
}

// --- the information registers -----------------------------------------------------------------------

TEST_F(ProtocoloBematech, RegistradoresEmBCDOuCrus)
{
    Bancada b;
    ativar(b);
    const struct {
        const char* registrador;
        quint8 numero;
        QByteArray dados;
        QByteArray lido;
    } casos[] = {
        {"3", 3, hex("00 00 00 00 00 12 34 56 78"), "000000000012345678"},
        {"6", 6, hex("00 01 23"), "000123"},
        {"23", 23, hex("19 12 26 10 30 00"), "191226103000"},
        {"17", 17, hex("03"), hex("03")},
        {"60", 60, QByteArray(15, ' ') + "MP-4000 TH FI" + QByteArray(14, ' '),
         QByteArray(15, ' ') + "MP-4000 TH FI" + QByteArray(14, ' ')},
        {"49", 49, QByteArray(620, 'x'), QByteArray(620, 'x')},
        // any register outside the table: two bytes of BCD
        {"1", 1, hex("03 10"), "0310"},
        // the number taken modulo 256, a text that is no number as register 0
        {"257", 1, hex("03 10"), "0310"},
        {"-1", 255, hex("99 01"), "9901"},
        {"abc", 0, QByteArray("BEMATECH MP4000"), QByteArray("BEMATECH MP4000")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.registrador);
        const QByteArray dados = c.dados;
        b.emu.tratarComando(
            QByteArray("#") + char(c.numero),
            [dados](const QByteArray&, ecfteste::EstadoFiscalEmulado&) { return RespostaBematech{dados}; },
            int(dados.size()));
        b.emu.limparQuadros();
        EXPECT_BYTES(b.ecf.RetornaInfoECF(QString::fromLatin1(c.registrador)), c.lido);
        ASSERT_EQ(b.emu.comandos().size(), 1);
        EXPECT_BYTES(b.emu.comandos().at(0), QByteArray("\x1C#", 2) + char(c.numero));
        EXPECT_EQ(b.ecf.BytesResp(), 0);
    }
}

TEST_F(ProtocoloBematech, CadaRegistradorComOTamanhoQueAImpressoraEnvia)
{
    // the printer's own table against the driver's: a size short of the reply is refused, a size
    // beyond it waits to the time-out
    Bancada b;
    ativar(b);
    b.ecf.SetRetentar(false);
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(falhaDe([&] { b.ecf.RetornaInfoECF(QString::number(n)); }), nenhuma) << n;
}

}  // namespace
