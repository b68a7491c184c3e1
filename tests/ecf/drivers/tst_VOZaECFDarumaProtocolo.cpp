// The Daruma link over a real pseudo-terminal: the frames byte for byte, the reply's extraction, the
// error, extended-error and warning fields to their texts, the busy retries, silence and replies cut
// short or garbled, the end of printing per generation, identification (the register-82 model codes,
// decimals of register 139, the legacy probe), the information registers and the serial readings'
// clean-up. The printer here is a scripted peer of this file: it answers each frame it knows with the
// replies a test gave it, written as literals. The expected frames are written by hand from the frame
// rule (an FS command and GS ACK with the XOR of their bytes, 0x00 after a check byte of 0x1B, 0x1C or
// 0x1D of an FS command; every other command with CR). Silence is real time on the line with a
// TimeOut of 1 second; the retries' pauses run on the program's clock. The same link then runs on the
// emulated printer of each generation (EmuladorDaruma): identification, the end of printing, busy
// answers, silence and damaged replies against its state file, another register's reply and a serial
// reading.
#include "DonoECFTeste.h"
#include "EmuladorDaruma.h"
#include "EmuladorECF.h"
#include "FalhaECF.h"
#include "RespondedorTeste.h"

#include <Bytes.h>
#include <VOZaDevice.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFEscECF.h>

#include <Relogio.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <vector>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorDaruma;
using ecfteste::FalhaDaruma;
using ecfteste::PedidoDaruma;
using ecfteste::RespostaDaruma;
using Modelo = ecfteste::EmuladorDaruma::Modelo;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

FalhaECF erroImpressora(const QString& texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"),
            QStringLiteral("Erro retornado pela Impressora: Daruma\r\n\r\n") + texto};
}
const FalhaECF semPapel{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")};
const FalhaECF naoResponde{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Daruma não está respondendo")};
const FalhaECF nenhuma{};

// Frames the tests send, written out.
const QByteArray leituraX = hex("1C 46 EB 30 81");          // FS F 0xEB "0"
const QByteArray registro82 = hex("1C 52 C8 30 38 32 BC");  // FS R 0xC8 "082"
const QByteArray registro83 = hex("1C 52 C8 30 38 33 BD");
const QByteArray registro139 = hex("1C 52 C8 31 33 39 BD");
const QByteArray registro23 = hex("1C 52 C8 30 32 33 B7");
const QByteArray sondaLegada = hex("1B C3 0D");   // ESC 0xC3
const QByteArray estadoLegado = hex("1B EF 0D");  // ESC 0xEF, the first contact
const QByteArray emLinha = hex("1D 08 0D");       // GS BS

// A printer that answers the frames a test scripted: the replies of one frame in turn, the last
// one again and again; an unscripted frame is not answered. Frames have no length: the peer waits
// until what came in ends with a frame it knows.
class PeerDaruma : public ecfteste::EmuladorECF {
public:
    PeerDaruma() : EmuladorECF(9)
    {
        // The state read of the activation, answered as by an idle legacy printer.
        quando(estadoLegado, QByteArray(":\x1B\xEF") + QByteArray(58, '0') + '\r');
        quando(hex("1D FF 0D"), ":0000000000\r");
        quando(emLinha, ":0000000\r");
        iniciar();
    }
    ~PeerDaruma() override { parar(); }

    void quando(const QByteArray& frame, const QByteArray& resposta) { quando(frame, {resposta}); }
    void quando(const QByteArray& frame, std::initializer_list<QByteArray> respostas)
    {
        std::lock_guard t(m_mutex);
        auto& fila = m_roteiro[frame];
        fila.clear();
        fila.insert(fila.end(), respostas);
    }
    // A register's value, answered ":" 0xC8 + number + value + CR.
    void registrador(int numero, const QByteArray& valor)
    {
        const QByteArray nnn = QByteArray::number(numero).rightJustified(3, '0');
        QByteArray cmd = QByteArray("\x1CR\xC8") + nnn;
        char x = 0;
        for (const char c : cmd)
            x = char(x ^ c);
        quando(cmd + x, QByteArray(":\xC8") + nnn + valor + '\r');
    }
    void esquecer(const QByteArray& frame)
    {
        std::lock_guard t(m_mutex);
        m_roteiro.erase(frame);
    }
    // The frames answered or not, in order.
    std::vector<QByteArray> quadros() const
    {
        std::lock_guard t(m_mutex);
        return m_quadros;
    }
    int vezes(const QByteArray& frame) const
    {
        std::lock_guard t(m_mutex);
        return int(std::count(m_quadros.begin(), m_quadros.end(), frame));
    }
    void limparQuadros()
    {
        std::lock_guard t(m_mutex);
        m_quadros.clear();
        m_pendente.clear();
    }

protected:
    void aoReceber(const QByteArray& bytes) override
    {
        std::lock_guard t(m_mutex);
        m_pendente += bytes;
        for (auto& [frame, respostas] : m_roteiro) {
            if (!m_pendente.endsWith(frame))
                continue;
            m_quadros.push_back(frame);
            m_pendente.clear();
            const QByteArray r = respostas.front();
            if (respostas.size() > 1)
                respostas.pop_front();
            if (!r.isEmpty())
                responder(r);
            return;
        }
        // Frames of no script end in CR or in their check byte: a CR closes an unknown one.
        if (m_pendente.endsWith('\r')) {
            m_quadros.push_back(m_pendente);
            m_pendente.clear();
        }
    }

private:
    std::map<QByteArray, std::deque<QByteArray>> m_roteiro;
    std::vector<QByteArray> m_quadros;
    QByteArray m_pendente;
};

// The driver with its generation and last reply's fields reachable.
class DarumaTeste : public TVOZaECFDaruma {
public:
    using TVOZaECFDaruma::fsModeloDaruma;
    using TVOZaECFDaruma::fsNumVersao;
    using TVOZaECFDaruma::fsSubModeloECF;
    using TVOZaECFDaruma::TVOZaECFDaruma;
    enum Geracao { GeracaoMFD, GeracaoFS2000, GeracaoFS345 };
    void geracao(Geracao g)
    {
        fpMFD = g == GeracaoMFD;
        fsNumVersao = g == GeracaoMFD      ? QStringLiteral("010300")
                      : g == GeracaoFS2000 ? QStringLiteral("2000")
                                           : QStringLiteral("345");
    }
};

// The program's clock, each pause recorded.
class RelogioContado : public plat::RelogioManual {
public:
    RelogioContado() : RelogioManual(QDateTime(QDate(2026, 12, 20), QTime(10, 0))) {}
    void esperar(int ms) override
    {
        {
            std::lock_guard t(m_m);
            m_esperas.push_back(ms);
        }
        RelogioManual::esperar(ms);
    }
    int quantas(int ms) const
    {
        std::lock_guard t(m_m);
        return int(std::count(m_esperas.begin(), m_esperas.end(), ms));
    }

private:
    mutable std::mutex m_m;
    std::vector<int> m_esperas;
};

class Relogio {
public:
    explicit Relogio(plat::IRelogio* r) { plat::DefinirRelogio(r); }
    ~Relogio() { plat::DefinirRelogio(nullptr); }
};

class ProtocoloDaruma : public ::testing::Test {
protected:
    ProtocoloDaruma() : dono(peer.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        // A pseudo-terminal has no CTS to raise: the line is taken as ready.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        ecf.OnMsgPoucoPapel = [this](TVOZaECFClass*) { ++poucoPapel; };
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An MFD printer of the given model code, version and decimals.
    void mfd(const QByteArray& codigo82, const QByteArray& versao = "010300", const QByteArray& decimais = "32")
    {
        peer.registrador(82, codigo82 + "0000");
        peer.registrador(83, versao);
        peer.registrador(139, decimais);
    }
    // After a failure: the driver free, and the next command answered.
    void linhaAindaServe()
    {
        EXPECT_FALSE(ecf.AguardandoResposta());
        peer.quando(leituraX, {":0000000\r"});
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1C 46 EB 30")); }), nenhuma);
        EXPECT_EQ(ecf.RespostaComando(), QByteArray(":0000000\r"));
    }

    QTemporaryDir tmp;
    testsupport::RespondedorTeste resp;
    PeerDaruma peer;
    DonoECFTeste dono;
    DarumaTeste ecf;
    int poucoPapel = 0;
};

// --- the frame and the reply -------------------------------------------------------------------------

TEST(QuadroDaruma, MontadoPelaRegraDoQuadro)
{
    const struct {
        QByteArray comando;
        QByteArray quadro;
    } casos[] = {
        // FS commands: their XOR after them; 0x1B, 0x1C and 0x1D followed by 0x00
        {hex("1C 46 E7") + "LINHA 149" + hex("FF"), hex("1C 46 E7") + "LINHA 149" + hex("FF 1C 00")},
        {hex("1C 46 E7") + "LINHA 128" + hex("FF"), hex("1C 46 E7") + "LINHA 128" + hex("FF 1B 00")},
        {hex("1C 46 E7") + "LINHA 148" + hex("FF"), hex("1C 46 E7") + "LINHA 148" + hex("FF 1D 00")},
        {hex("1C 46 E7") + "LINHA 1" + hex("FF"), hex("1C 46 E7") + "LINHA 1" + hex("FF 11")},
        {hex("1C 52 C8") + "082", registro82},
        // FS alone: its XOR is 0x1C itself
        {hex("1C"), hex("1C 1C 00")},
        // GS ACK carries its XOR, never a 0x00 after it
        {hex("1D 06"), hex("1D 06 1B")},
        // ESC commands and the other GS queries: CR, no check byte
        {hex("1B C3"), sondaLegada},
        {hex("1B D3 1C"), hex("1B D3 1C 0D")},
        {hex("1D 05"), hex("1D 05 0D")},
        {hex("1D FF"), hex("1D FF 0D")},
        {hex("1D 08"), emLinha},
        {QByteArray(), QByteArray()},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(TVOZaECFDaruma::MontaFrame(c.comando), c.quadro) << testsupport::Dump(c.comando);
}

TEST(QuadroDaruma, RespostaExtraidaDoPrimeiroDoisPontos)
{
    const struct {
        QByteArray recebido;
        QByteArray resposta;
    } casos[] = {
        {"::E01\r", ":E01\r"},
        {"abc", ""},
        {":abc", ""},
        {"x:12\ry", ":12\ry"},
        {"", ""},
        // a CR before the colon does not end the reply
        {"\r:12", ""},
        {":::0000000\r", ":0000000\r"},
        // a later colon is data
        {"lixo:00:00\r", ":00:00\r"},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(TVOZaECFDaruma::ExtraiResposta(c.recebido), c.resposta) << testsupport::Dump(c.recebido);
}

// --- the error fields --------------------------------------------------------------------------------

TEST_F(ProtocoloDaruma, CamposDeErroAteSeusTextos)
{
    const QByteArray esc = hex("1B CE");  // a legacy cancel
    const QByteArray fsX = hex("1C 46 EB 30");
    const struct {
        DarumaTeste::Geracao geracao;
        QByteArray comando, resposta;
        int erro, estendido, aviso;
        FalhaECF falha;
        int avisosPapel;
    } casos[] = {
        // a warning without error: 40 has bit 0 clear, nothing happens
        {DarumaTeste::GeracaoMFD, fsX, ":0000040\r", 0, 0, 40, nenhuma, 0},
        // extended 72 without error: no message, so only the paper-low warning (bit 0)
        {DarumaTeste::GeracaoMFD, fsX, ":0007201\r", 0, 72, 1, nenhuma, 1},
        {DarumaTeste::GeracaoMFD, fsX, ":1600000\r", 16, 0, 0,
         erroImpressora(QStringLiteral("Erro de sintaxe no comando")), 0},
        {DarumaTeste::GeracaoMFD, fsX, ":1014500\r", 10, 145, 0,
         erroImpressora(QStringLiteral("Documento sendo emitido\r\nErro estendido (145 -> Documento em emissão)")), 0},
        {DarumaTeste::GeracaoMFD, fsX, ":1618400\r", 16, 184, 0,
         erroImpressora(QStringLiteral(
             "Erro de sintaxe no comando\r\nErro estendido (184 -> Parâmetro só pode ser \"A\" ou \"T\")")),
         0},
        {DarumaTeste::GeracaoMFD, fsX, ":1625000\r", 16, 250, 0,
         erroImpressora(QStringLiteral("Erro de sintaxe no comando\r\nErro estendido (250 -> Erro não documentado)")),
         0},
        // a code the table lacks
        {DarumaTeste::GeracaoMFD, fsX, ":7700000\r", 77, 0, 0,
         erroImpressora(QStringLiteral("Erro retornado pelo ECF: 77")), 0},
        // paper low by code 21 and by warning bit 0: a warning only
        {DarumaTeste::GeracaoMFD, fsX, ":2100000\r", 21, 0, 0, nenhuma, 1},
        {DarumaTeste::GeracaoMFD, fsX, ":0000003\r", 0, 0, 3, nenhuma, 1},
        // with an error the warning bit does not warn: the error stands
        {DarumaTeste::GeracaoMFD, fsX, ":1600001\r", 16, 0, 1,
         erroImpressora(QStringLiteral("Erro de sintaxe no comando")), 0},
        // out of paper: error 50, or any error with extended 72
        {DarumaTeste::GeracaoMFD, fsX, ":5000000\r", 50, 0, 0, semPapel, 0},
        {DarumaTeste::GeracaoMFD, fsX, ":1607200\r", 16, 72, 0, semPapel, 0},
        // fields that are not numbers read as 0
        {DarumaTeste::GeracaoMFD, fsX, ":  xx  \r", 0, 0, 0, nenhuma, 0},
        // ":E" replies to the legacy commands
        {DarumaTeste::GeracaoFS345, esc, ":E12\r", 12, 0, 0,
         erroImpressora(QStringLiteral("Não existe documento a cancelar")), 0},
        {DarumaTeste::GeracaoFS345, esc, ":E08\r", 8, 0, 0,
         erroImpressora(QStringLiteral("Erro retornado pelo ECF: 08")), 0},
        {DarumaTeste::GeracaoFS345, esc, ":E\r", 0, 0, 0, nenhuma, 0},
        // the FS-2000 clears its code 8, and reads characters 3..4 of every reply
        {DarumaTeste::GeracaoFS2000, esc, ":E08\r", 0, 0, 0, nenhuma, 0},
        {DarumaTeste::GeracaoFS2000, esc, ":016\r", 16, 0, 0,
         erroImpressora(QStringLiteral("Erro de sintaxe no comando")), 0},
        {DarumaTeste::GeracaoFS345, esc, ":016\r", 0, 0, 0, nenhuma, 0},
        // an FS command answered ":E" is refused, not taken as done
        {DarumaTeste::GeracaoMFD, fsX, ":E12\r", 12, 0, 0,
         erroImpressora(QStringLiteral("Não existe documento a cancelar")), 0},
        // the register reads take only the ":E" form
        {DarumaTeste::GeracaoMFD, hex("1C 52 C8 30 32 33"), ":E01\r", 1, 0, 0,
         erroImpressora(QStringLiteral("Comando disponível somente em modo de Intervenção Técnica")), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.resposta));
        ecf.geracao(c.geracao);
        const QByteArray frame = TVOZaECFDaruma::MontaFrame(c.comando);
        peer.quando(frame, {c.resposta});
        peer.limparQuadros();
        poucoPapel = 0;
        // Each warning shows at once, however close to the last.
        ecf.SetMsgPoucoPapel(0);
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(c.comando); }), c.falha);
        EXPECT_EQ(ecf.Erro(), c.erro);
        EXPECT_EQ(ecf.ErroSTD(), c.estendido);
        EXPECT_EQ(ecf.CodAviso(), c.aviso);
        EXPECT_EQ(poucoPapel, c.avisosPapel);
        EXPECT_BYTES(ecf.ComandoEnviado(), frame);
        // No error is tried again but the busy ones.
        EXPECT_EQ(peer.vezes(frame), 1);
        peer.esquecer(frame);
    }
}

TEST_F(ProtocoloDaruma, SemPapelIgnoradoOuTratadoNaoLevanta)
{
    ecf.geracao(DarumaTeste::GeracaoMFD);
    peer.quando(leituraX, {":5000000\r"});
    int tratados = 0;
    ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1C 46 EB 30")); }), nenhuma);
    ecf.OnErrorSemPapel = [&](TVOZaECFClass*) { ++tratados; };
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1C 46 EB 30")); }), nenhuma);
    EXPECT_EQ(tratados, 1);
}

// --- busy retries ------------------------------------------------------------------------------------

TEST_F(ProtocoloDaruma, OcupadaTentaDeNovoDezVezesELevantaAUltima)
{
    RelogioContado relogio;
    Relogio instalado(&relogio);
    ecf.geracao(DarumaTeste::GeracaoMFD);
    const struct {
        std::initializer_list<QByteArray> respostas;
        int envios;
        FalhaECF falha;
    } casos[] = {
        // three busy answers (error 35, error 99, warning 40 with an error), then done
        {{":3500000\r", ":9900000\r", ":1000040\r", ":0000000\r"}, 4, nenhuma},
        // busy ten times: the tenth refusal stands, the command counts as not done
        {{":3500000\r"}, 10, erroImpressora(QStringLiteral("Erro retornado pelo ECF: 35"))},
        {{":9914500\r"},
         10,
         erroImpressora(QStringLiteral("Erro retornado pelo ECF: 99\r\nErro estendido (145 -> Documento em emissão)"))},
        // any other error: at once
        {{":1600000\r", ":0000000\r"}, 1, erroImpressora(QStringLiteral("Erro de sintaxe no comando"))},
    };
    for (const auto& c : casos) {
        const int antes = relogio.quantas(100);
        peer.quando(leituraX, c.respostas);
        peer.limparQuadros();
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1C 46 EB 30")); }), c.falha);
        EXPECT_EQ(peer.vezes(leituraX), c.envios);
        // 100 ms before each new attempt, none after the last one
        EXPECT_EQ(relogio.quantas(100) - antes, c.envios - 1);
    }
    const QByteArray l = log();
    EXPECT_TRUE(
        l.contains("Daruma: Falha no Envio do CMD. Tentativa: 1 - Erro: 35 - Estendido: 0 -> Erro não documentado "
                   "Cod.Aviso: 0"));
    EXPECT_TRUE(
        l.contains("Daruma: Falha no Envio do CMD. Tentativa: 3 - Erro: 10 - Estendido: 0 -> Erro não documentado "
                   "Cod.Aviso: 40"));
    EXPECT_TRUE(
        l.contains("Daruma: Falha no Envio do CMD. Tentativa: 10 - Erro: 99 - Estendido: 145 -> Documento em emissão "
                   "Cod.Aviso: 0"));
    EXPECT_FALSE(l.contains("Tentativa: 11"));
    // Three retries of the first command and nine of each busy ten.
    EXPECT_EQ(l.count(" Tentando novamente\r\n"), 3 + 9 + 9);
}

// --- silence and bad replies -------------------------------------------------------------------------

TEST_F(ProtocoloDaruma, SilencioERespostaCortadaEsgotamOTempo)
{
    ecf.geracao(DarumaTeste::GeracaoMFD);
    const struct {
        QByteArray resposta;
        QByteArray registrado;
    } casos[] = {
        // no reply at all
        {"", "RespostaComando: \r\n"},
        // cut short: no CR
        {":00000", "RespostaComando: :00000"},
        // random bytes, no colon
        {hex("07 41 0D 42 0D"), "RespostaComando: [7]A[CR]B[CR]"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.resposta));
        peer.quando(leituraX, {c.resposta});
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1C 46 EB 30")); }), naoResponde);
        EXPECT_TRUE(log().contains(c.registrado)) << log().toStdString();
        EXPECT_EQ(peer.vezes(leituraX), 1);
        peer.esquecer(leituraX);
        peer.limparQuadros();
        linhaAindaServe();
        peer.limparQuadros();
    }
}

TEST_F(ProtocoloDaruma, BytesAntesDaRespostaSaoDescartados)
{
    ecf.geracao(DarumaTeste::GeracaoMFD);
    peer.quando(leituraX, {QByteArray("\x07zz") + ":1600000\r"});
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1C 46 EB 30")); }),
              erroImpressora(QStringLiteral("Erro de sintaxe no comando")));
    EXPECT_BYTES(ecf.RespostaComando(), ":1600000\r");
    peer.esquecer(leituraX);
    linhaAindaServe();
}

// --- end of printing ---------------------------------------------------------------------------------

TEST_F(ProtocoloDaruma, FimDaImpressaoPorGeracao)
{
    dono.device()->Ativar();
    const struct {
        DarumaTeste::Geracao geracao;
        QByteArray pedido, resposta;
        bool terminou;
    } casos[] = {
        // MFD: GS ACK with its XOR; character 7, bit 0 clear when done
        {DarumaTeste::GeracaoMFD, hex("1D 06 1B"), ":00000E0\r", true},
        {DarumaTeste::GeracaoMFD, hex("1D 06 1B"), ":0000010\r", false},
        {DarumaTeste::GeracaoMFD, hex("1D 06 1B"), ":00000G0\r", false},
        // FS-2000: GS ENQ; character 6, bit 0 set when done
        {DarumaTeste::GeracaoFS2000, hex("1D 05 0D"), ":000020\r", false},
        {DarumaTeste::GeracaoFS2000, hex("1D 05 0D"), ":0000B0\r", true},
        // FS-345: GS 0xFF; character 9, bit 0 clear when done
        {DarumaTeste::GeracaoFS345, hex("1D FF 0D"), ":000000000\r", true},
        {DarumaTeste::GeracaoFS345, hex("1D FF 0D"), ":000000030\r", false},
        {DarumaTeste::GeracaoFS345, hex("1D FF 0D"), ":0000000\r", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.resposta));
        ecf.geracao(c.geracao);
        peer.quando(c.pedido, {c.resposta});
        peer.limparQuadros();
        QDateTime limite = QDateTime::currentDateTime().addSecs(-100);
        EXPECT_EQ(ecf.VerificaFimImpressao(limite), c.terminou);
        EXPECT_EQ(peer.vezes(c.pedido), 1);
        // An answer moves the deadline on.
        EXPECT_GT(limite, QDateTime::currentDateTime());
        peer.esquecer(c.pedido);
    }
}

TEST_F(ProtocoloDaruma, FimDaImpressaoSemRespostaNaoTerminaNemLevanta)
{
    dono.device()->Ativar();
    ecf.geracao(DarumaTeste::GeracaoMFD);
    QDateTime limite = QDateTime::currentDateTime().addSecs(5);
    const QDateTime antes = limite;
    bool terminou = true;
    EXPECT_EQ(falhaDe([&] { terminou = ecf.VerificaFimImpressao(limite); }), nenhuma);
    EXPECT_FALSE(terminou);
    EXPECT_EQ(limite, antes);
}

// --- identification ----------------------------------------------------------------------------------

TEST_F(ProtocoloDaruma, ModelosDoRegistrador82)
{
    const struct {
        QByteArray codigo;
        TVOZaModelosDaruma modelo;
        const char* nome;
    } casos[] = {
        {"010053", fs600, "FS-600"},
        {"010054", fs2100T, "FS-2100T"},
        {"010058", fs600USB, "FS-600 USB"},
        {"010059", fs700L, "FS-700L"},
        {"010060", fs700H, "FS-700H"},
        {"010061", fs700M, "FS-700M"},
        {"010063", fsMACH1, "MACH1"},
        {"010064", fsMACH2, "MACH2"},
        {"010062", fsMACH3, "MACH3"},
        // a code of no model known: an MFD printer all the same, above every named model
        {"010099", fsIndefinido, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        mfd(c.codigo);
        peer.limparQuadros();
        ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
        EXPECT_EQ(ecf.fsModeloDaruma, c.modelo);
        EXPECT_EQ(ecf.fsSubModeloECF, QString::fromLatin1(c.nome));
        EXPECT_TRUE(ecf.MFD());
        EXPECT_TRUE(ecf.Termica());
        EXPECT_EQ(ecf.GetNumVersao(), QStringLiteral("010300"));
        EXPECT_EQ(ecf.DecimaisQtd(), 3);
        EXPECT_EQ(ecf.DecimaisPreco(), 2);
        // The version is kept: asked again, nothing is sent. The MFD printer is put on line.
        EXPECT_EQ(peer.vezes(registro82), 1);
        EXPECT_EQ(peer.vezes(emLinha), 1);
        EXPECT_EQ(peer.vezes(sondaLegada), 0);
        ecf.Desativar();
        peer.esquecer(registro82);
        peer.esquecer(registro83);
        peer.esquecer(registro139);
    }
}

TEST_F(ProtocoloDaruma, DecimaisDoRegistrador139)
{
    const struct {
        QByteArray valor;
        int qtd, preco;
    } casos[] = {{"23", 2, 3}, {"01", 0, 1}, {"2", 2, 2}, {"x3", 3, 3}, {"", 3, 2}, {"ab", 3, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        mfd("010064", "010300", c.valor);
        ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
        EXPECT_EQ(ecf.DecimaisQtd(), c.qtd);
        EXPECT_EQ(ecf.DecimaisPreco(), c.preco);
        ecf.Desativar();
        peer.esquecer(registro139);
    }
}

TEST_F(ProtocoloDaruma, SondaLegadaNomeiaAsAntigas)
{
    // The older printers refuse the register read.
    peer.quando(registro82, {":E16\r"});
    const struct {
        QByteArray resposta;
        const char* versao;
        TVOZaModelosDaruma modelo;
        const char* nome;
    } casos[] = {
        {":10043xyz\r", "345", fs345, "FS-345"},
        {":10033\r", "315", fs315, "FS-315"},
        {":10004\r", "2000", fs2000, "FS-2000"},
        // another legacy printer: the six characters without their first and last
        {":10099\r", "1009", fsIndefinido, ""},
        {":77\r", "77", fsIndefinido, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        peer.quando(sondaLegada, {c.resposta});
        peer.limparQuadros();
        ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
        EXPECT_EQ(ecf.GetNumVersao(), QString::fromLatin1(c.versao));
        EXPECT_EQ(ecf.fsModeloDaruma, c.modelo);
        EXPECT_EQ(ecf.fsSubModeloECF, QString::fromLatin1(c.nome));
        EXPECT_FALSE(ecf.MFD());
        EXPECT_FALSE(ecf.Termica());
        // No register is read and no GS BS sent to a legacy printer.
        EXPECT_EQ(peer.vezes(registro83), 0);
        EXPECT_EQ(peer.vezes(emLinha), 0);
        EXPECT_EQ(peer.vezes(sondaLegada), 1);
        EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral("23")), "");
        ecf.Desativar();
    }
    // The identification's one-second time-out and its retry setting were put back.
    EXPECT_EQ(ecf.TimeOut(), 1);
    ecf.SetTimeOut(4);
    ecf.SetRetentar(true);
    peer.quando(sondaLegada, {":10043\r"});
    ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
    EXPECT_EQ(ecf.TimeOut(), 4);
    EXPECT_TRUE(ecf.Retentar());
}

TEST_F(ProtocoloDaruma, VersaoVaziaRecusaAAtivacao)
{
    peer.quando(registro82, {":E16\r"});
    peer.quando(sondaLegada, {":\r"});
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }), (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"),
                                                        QStringLiteral("Erro inicializando a impressora Daruma")}));
    EXPECT_FALSE(ecf.Ativo());
}

TEST_F(ProtocoloDaruma, SemRespostaANenhumaSondaRecusaAAtivacao)
{
    // Register 82 and the legacy probe both silent: one second each. The register read asks nobody;
    // the probe asks as retries are set, and the answer No ends the activation.
    ecf.SetRetentar(true);
    resp.responderProxima(false);
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }), naoResponde);
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_TRUE(peer.quadros().back().endsWith(sondaLegada));
    EXPECT_EQ(resp.textos(),
              QStringList{QStringLiteral("A impressora Daruma não está repondendo.\r\n\r\nDeseja tentar novamente ?")});
    EXPECT_TRUE(ecf.Retentar());
    EXPECT_EQ(ecf.TimeOut(), 1);
}

TEST_F(ProtocoloDaruma, SoPortaSerial)
{
    DonoECFTeste outro(tmp.filePath(QStringLiteral("ecf.txt")));
    TVOZaECFDaruma d(&outro);
    EXPECT_EQ(falhaDe([&] { d.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora: Daruma requer\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
    EXPECT_FALSE(d.Ativo());
}

// --- information registers ---------------------------------------------------------------------------

TEST_F(ProtocoloDaruma, RegistradorForaDe1A578Recusado)
{
    ecf.geracao(DarumaTeste::GeracaoMFD);
    dono.device()->Ativar();
    for (const char* r : {"0", "579", "-1", "abc"}) {
        const QString texto = QString::fromLatin1(r);
        const int n = texto.toInt();
        EXPECT_EQ(
            falhaDe([&] { ecf.RetornaInfoECF(texto); }),
            (FalhaECF{QStringLiteral("EVOZaECFErro"),
                      QStringLiteral("Não existe nenhum Informação com o Registrador: %1(%2)").arg(texto).arg(n)}));
    }
    EXPECT_TRUE(peer.quadros().empty());
    // The ends of the range are asked.
    peer.registrador(1, "000000000012345");
    peer.registrador(578, "X");
    EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral("1")), "000000000012345");
    EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral(" 578 ")), "X");
    EXPECT_EQ(peer.quadros(), (std::vector<QByteArray>{hex("1C 52 C8 30 30 31 B7"), hex("1C 52 C8 35 37 38 BC")}));
}

TEST_F(ProtocoloDaruma, ValorDoRegistradorSemNulosAparado)
{
    ecf.geracao(DarumaTeste::GeracaoMFD);
    peer.registrador(23, hex("20 20 31 32 00 00 33 34 20 00"));
    EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral("23")), "12  34");
    // Bytes after the reply's CR are no part of the value.
    peer.quando(registro23, {hex("3A C8") + "023000123\rzz"});
    EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral("23")), "000123");
}

TEST_F(ProtocoloDaruma, RespostaDeOutroRegistradorLevantaAposTres)
{
    RelogioContado relogio;
    Relogio instalado(&relogio);
    ecf.geracao(DarumaTeste::GeracaoMFD);
    // Another register's reply twice, then its own: the third try's value.
    const QByteArray de24 = hex("3A C8") + "024000123\r";
    peer.quando(registro23, {de24, de24, hex("3A C8") + "023000045\r"});
    EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral("23")), "000045");
    EXPECT_EQ(peer.vezes(registro23), 3);
    EXPECT_EQ(relogio.quantas(200), 2);

    // Three times another's: no value of the wrong register is taken.
    peer.quando(registro23, {de24});
    peer.limparQuadros();
    EXPECT_EQ(falhaDe([&] { ecf.RetornaInfoECF(QStringLiteral("23")); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Resposta do ECF não confere com o registrador 23")}));
    EXPECT_EQ(peer.vezes(registro23), 3);
    EXPECT_EQ(relogio.quantas(200), 4);
    EXPECT_EQ(log().count("RetornaInfoECF: resposta não confere com o registrador 023"), 5);
}

// --- serial readings ---------------------------------------------------------------------------------

TEST(LeituraSerialDaruma, SequenciasDeControleRemovidasAsMaioresPrimeiro)
{
    DonoECFTeste dono;
    TVOZaECFDaruma ecf(&dono);
    const QByteArray sequencias[] = {
        hex("00"),       hex("03"),       hex("0E"),       hex("0F"),       hex("12"),       hex("14"),
        hex("16"),       hex("1B 0E"),    hex("1B 0F"),    hex("1B 57 30"), hex("1B 57 31"), hex("1B 47 30"),
        hex("1B 47 31"), hex("1B 45 00"), hex("1B 45 01"), hex("1B 2D 00"), hex("1B 2D 01"), hex("1B 2E 00"),
        hex("1B 2E 01"), hex("1B 2A 00"), hex("1B 2A 01"), hex("1B 40 18"), hex("1B 40"),
    };
    // Each one whole, with nothing of it left behind (a shorter one taken first would leave the
    // ESC, the letter or the 0x18).
    QByteArray todas;
    for (const QByteArray& s : sequencias) {
        EXPECT_BYTES(ecf.RemoveComandosImpressao("a" + s + "b"), "ab") << testsupport::Dump(s);
        todas += s + "x";
    }
    EXPECT_BYTES(ecf.RemoveComandosImpressao(todas), QByteArray(23, 'x'));
    // One pass per sequence: bytes that meet only once a longer sequence between them is gone stay.
    EXPECT_BYTES(ecf.RemoveComandosImpressao(hex("1B 1B 57 31 57 31")), hex("1B 57 31"));
    // What is no sequence stays: ESC and other letters, 0x18 alone, 0xFF.
    EXPECT_BYTES(ecf.RemoveComandosImpressao(hex("1B 58 18 FF 41")), hex("1B 58 18 FF 41"));
}

TEST_F(ProtocoloDaruma, LeituraSerialEsperaOFimEmFFCR)
{
    ecf.geracao(DarumaTeste::GeracaoMFD);
    const QByteArray x1 = hex("1C 46 EB 31 80");  // FS F 0xEB "1"
    const QByteArray reply = QByteArray(":00000000") + "LEITURA X\r\n" + hex("1B 57 31") + "TOTAL" + hex("1B 57 30") +
                             "\r\n" + hex("1B 45 01") + "FIM" + hex("1B 45 00") + "\r\n" + hex("FF 0D");
    peer.quando(x1, {reply});
    // A pause inside the reading after its first line (a CR): the reading is not over yet.
    peer.pausarApos(20, 300);
    QStringList linhas{QStringLiteral("velha")};
    ecf.LeituraSerial(hex("1C 46 EB 31"), 10, linhas);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), QStringLiteral("TOTAL"), QStringLiteral("FIM")}));
    EXPECT_FALSE(ecf.EsperaFFCR());
    // The next command ends at its CR again.
    linhaAindaServe();
}

// --- tags, bar codes and the device errors -------------------------------------------------------------

TEST(TagsDaruma, FormatacaoECodigosDeBarras)
{
    const struct {
        QByteArray tag, bytes;
    } tags[] = {{"<e>", hex("1B 57 01")},
                {"</e>", hex("1B 57 00")},
                {"<n>", hex("1B 47 01")},
                {"</n>", hex("1B 47 00")},
                {"<s>", hex("1B 2D 01")},
                {"</s>", hex("1B 2D 00")},
                {"<c>", hex("1B 0F")},
                {"</c>", hex("12")},
                {"<i>", ""},
                {"</i>", ""},
                {"<x>", ""}};
    for (const auto& t : tags)
        EXPECT_BYTES(TraduzirTagDaruma(t.tag), t.bytes) << t.tag.toStdString();

    DonoECFTeste dono;
    TVOZaECFDaruma ecf(&dono);
    const struct {
        int largura, altura;
        bool mostrar;
        QByteArray tag, comando;
    } barras[] = {
        {7, 3, false, "<ean13>", hex("1B") + "b01505" + "00" + "789" + '\0'},
        {2, 0, true, "<code11>", hex("1B") + "b11205" + "01" + "789" + '\0'},
        {1, 100, false, "<code128>", hex("1B") + "b05299" + "00" + "789" + '\0'},
        {3, 40, false, "<msi>", hex("1B") + "b10340" + "00" + "789" + '\0'},
        // a block of no bar code: its content
        {3, 40, false, "<qrcode>", "789"},
    };
    for (const auto& b : barras) {
        dono.barras.LarguraLinha = b.largura;
        dono.barras.Altura = b.altura;
        dono.barras.MostrarCodigo = b.mostrar;
        EXPECT_BYTES(ecf.TraduzirTagBloco(b.tag, "789"), b.comando) << b.tag.toStdString();
    }

    // For the ESC/ECF driver: one byte each, a height of 0 taken as 50, and its two closing bytes.
    TVOZaECFEscECF escECF(&dono);
    dono.barras.LarguraLinha = 7;
    dono.barras.Altura = 0;
    dono.barras.MostrarCodigo = true;
    EXPECT_BYTES(TraduzirTagBlocoDaruma("<ean8>", "789", &escECF), hex("1B 62 02 05 32 01") + "789" + hex("00 16 12"));
    EXPECT_BYTES(ComandoCodBarrasDaruma(6, "789", &ecf), hex("1B") + "b06505" + "01" + "789" + '\0');
}

TEST(TextosDaruma, ErrosEstendidosEDeMFD)
{
    const struct {
        int codigo;
        const char* estendido;
    } estendidos[] = {{1, "ECF com falha mecânica"},
                      {104, "Overflou no valor do desconto ou acréscimo"},
                      {179, "Última RZ a mais de 30 dias. Comando de RZ deve informar data correta"},
                      {180, "Erro não documentado"},
                      {200, "Erro não documentado"},
                      {301, "CFBP Inibido"},
                      {0, "Erro não documentado"},
                      {302, "Erro não documentado"},
                      {-5, "Erro não documentado"}};
    for (const auto& e : estendidos)
        EXPECT_EQ(TVOZaECFDaruma::DescricaoErroEstendido(e.codigo), QString::fromUtf8(e.estendido)) << e.codigo;

    const struct {
        quint8 codigo;
        const char* texto;
    } mfd[] = {{1, "Falha mecânica reportada pela bios"},
               {13, "Faltam parâmetros obrigató ios na MF"},
               {15, "Superaquecimento da cabeça térmica 16.Dados da MT inconsistentes"},
               {94, "Ítem ainda nã   foi registrado"},
               {206, "Inibido por comando"},
               {2, "Erro não catalogado!"},
               {255, "Erro não catalogado!"}};
    for (const auto& m : mfd)
        EXPECT_EQ(DescricaoErroMFDDaruma(m.codigo), QString::fromUtf8(m.texto)) << int(m.codigo);

    // The driver's own texts, every one; any other code by its number.
    const struct {
        int codigo;
        const char* texto;
    } erros[] = {{1, "Comando disponível somente em modo de Intervenção Técnica"},
                 {2, "Erro gravando memória fiscal"},
                 {3, "Memória fiscal esgotada"},
                 {4, "Erro no relógio interno"},
                 {5, "Falha mecânica"},
                 {6, "Erro lendo memória fiscal"},
                 {7, "Erro retornado pelo ECF: 07"},
                 {10, "Documento sendo emitido"},
                 {11, "Documento não foi aberto"},
                 {12, "Não existe documento a cancelar"},
                 {13, "Erro nos parâmetros: Não numérico"},
                 {14, "Não há memória disponível para esta operação"},
                 {15, "Item a cancelar não encontrado"},
                 {16, "Erro de sintaxe no comando"},
                 {17, "Numeric overflow"},
                 {18, "Totalizador Tributário selecionado não possui aliquota definida"},
                 {19, "Memória fiscal vazia"},
                 {20, "Erro retornado pelo ECF: 20"},
                 {21, "Detectado proximidade do final da bobina de papel"},
                 {22, "Redução Z já foi emitida. ECF Bloqueado ate 00:00"},
                 {23, "Redução Z do dia anterior ainda pendente Efetue uma Redução Z."},
                 {24, "Valor de desconto ou acrescimo inválido"},
                 {25, "Caracter inválido nos Parâmetros"},
                 {30, "Comprovante NÃO Fiscal inválido ou não programado"},
                 {38, "Forma de pagamento selecionada não é‚ válida"},
                 {39, "Erro na sequência de fechamento do cupom fiscal"},
                 {41, "Data inválida. Data fornecida é inferior à última gravada na Memória Fiscal"},
                 {42, "Leitura X inicial ainda não foi emitida"},
                 {43, "Não pode mais emitir CNF Vinculado solicitado"},
                 {50, "Sem Papel"},
                 {61, "Queda de energia durante a emissão do Cupom Fiscal"},
                 {84, "Impressora não está respondendo"},
                 {99, "Erro retornado pelo ECF: 99"},
                 {123, "Erro retornado pelo ECF: 123"}};
    for (const auto& e : erros)
        EXPECT_EQ(TVOZaECFDaruma::DescricaoErro(e.codigo), QString::fromUtf8(e.texto)) << e.codigo;
}

// --- on the emulated printer -------------------------------------------------------------------------

// A command of the tests only, which the printer counts in its state file each time it runs it.
const QByteArray comandoContado = QByteArray::fromHex("1C 46 F9");

class EmuladoDaruma : public ::testing::Test {
protected:
    explicit EmuladoDaruma(Modelo modelo = Modelo::MFD)
        : arquivoEstado(tmp.filePath(QStringLiteral("estado.txt"))),
          emu(10, modelo, arquivoEstado),
          dono(emu.porta()),
          ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
        emu.tratarComando(comandoContado, [this](const PedidoDaruma&, ecfteste::EstadoFiscalEmulado&) {
            emu.definirValor(QStringLiteral("Contado"), QString::number(contadosNaMemoria() + 1));
            return ecfteste::DadosDaruma("OK");
        });
    }
    int contadosNaMemoria() const { return emu.valor(QStringLiteral("Contado")).toInt(); }
    // What the printer's state file says, read afresh.
    int contadosNoArquivo() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivoEstado);
        return e.outros.value(QStringLiteral("Daruma.Contado")).toInt();
    }
    FalhaECF contar()
    {
        return falhaDe([&] { ecf.EnviaComando(comandoContado); });
    }

    QTemporaryDir tmp;
    QString arquivoEstado;
    testsupport::RespondedorTeste resp;
    EmuladorDaruma emu;
    DonoECFTeste dono;
    DarumaTeste ecf;
};

TEST(EmuladoDarumaIdentificacao, CadaGeracao)
{
    QTemporaryDir tmp;
    const struct {
        Modelo modelo;
        QByteArray codigo, decimais;
        bool semRespostaFS;
        const char* versao;
        TVOZaModelosDaruma modeloDaruma;
        bool mfd;
        int decimaisQtd, decimaisPreco;
    } casos[] = {
        {Modelo::MFD, "010063", "23", false, "010500", fsMACH1, true, 2, 3},
        {Modelo::MFD, "010053", "32", false, "010500", fs600, true, 3, 2},
        {Modelo::MFD, "019999", "32", false, "010500", fsIndefinido, true, 3, 2},
        {Modelo::FS2000, "", "", false, "2000", fs2000, false, 3, 3},
        {Modelo::FS345, "", "", false, "345", fs345, false, 3, 3},
        {Modelo::FS315, "", "", false, "315", fs315, false, 3, 3},
        // a legacy printer silent at the register read: its second of silence, then the probe
        {Modelo::FS345, "", "", true, "345", fs345, false, 3, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao);
        EmuladorDaruma emu(11, c.modelo);
        if (!c.codigo.isEmpty())
            emu.identidade.codigoModelo = c.codigo;
        if (!c.decimais.isEmpty())
            emu.identidade.decimais = c.decimais;
        emu.identidade.fsSemResposta = c.semRespostaFS;
        DonoECFTeste dono(emu.porta());
        DarumaTeste ecf(&dono);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
        EXPECT_TRUE(ecf.Ativo());
        EXPECT_EQ(ecf.GetNumVersao(), QString::fromLatin1(c.versao));
        EXPECT_EQ(ecf.fsModeloDaruma, c.modeloDaruma);
        EXPECT_EQ(ecf.MFD(), c.mfd);
        EXPECT_EQ(ecf.Termica(), c.mfd);
        EXPECT_EQ(ecf.DecimaisQtd(), c.decimaisQtd);
        EXPECT_EQ(ecf.DecimaisPreco(), c.decimaisPreco);
        // Only the MFD printers are put on line, and only they hear the legacy probe not at all.
        EXPECT_EQ(emu.quadros().count(emLinha), c.mfd ? 1 : 0);
        EXPECT_EQ(emu.quadros().count(sondaLegada), c.mfd ? 0 : 1);
        EXPECT_EQ(emu.quadros().count(registro83), c.mfd ? 1 : 0);
    }
}

TEST_F(EmuladoDaruma, FimDaImpressaoEsperadoAposAResposta)
{
    ecf.Ativar();
    emu.limparQuadros();
    // The printer goes on printing for two status queries after it answered.
    emu.imprimindo = 2;
    ecf.SetAguardaImpressao(true);
    EXPECT_EQ(contar(), nenhuma);
    EXPECT_EQ(emu.quadros().count(hex("1D 06 1B")), 3);
    EXPECT_EQ(emu.imprimindo, 0);
    EXPECT_FALSE(ecf.AguardaImpressao());
}

class EmuladoDarumaLegado : public EmuladoDaruma, public ::testing::WithParamInterface<Modelo> {
protected:
    EmuladoDarumaLegado() : EmuladoDaruma(GetParam()) {}
};

TEST_P(EmuladoDarumaLegado, FimDaImpressaoPelaConsultaDaGeracao)
{
    ecf.Ativar();
    emu.limparQuadros();
    emu.imprimindo = 1;
    ecf.SetAguardaImpressao(true);
    emu.tratarComando(hex("1B F9"),
                      [](const PedidoDaruma&, ecfteste::EstadoFiscalEmulado&) { return ecfteste::DadosDaruma("OK"); });
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando(hex("1B F9")); }), nenhuma);
    const QByteArray consulta = GetParam() == Modelo::FS2000 ? hex("1D 05 0D") : hex("1D FF 0D");
    EXPECT_EQ(emu.quadros().count(consulta), 2);
}

INSTANTIATE_TEST_SUITE_P(Geracoes, EmuladoDarumaLegado, ::testing::Values(Modelo::FS2000, Modelo::FS345));

TEST_F(EmuladoDaruma, OcupadaRodaUmaVezOuNenhuma)
{
    RelogioContado relogio;
    Relogio instalado(&relogio);
    ecf.Ativar();
    // Busy three times: the fourth try runs it, once.
    emu.falharComando(comandoContado, FalhaDaruma::ocupado(99), 1, 3);
    EXPECT_EQ(contar(), nenhuma);
    EXPECT_EQ(contadosNoArquivo(), 1);
    EXPECT_EQ(emu.quadros().count(TVOZaECFDaruma::MontaFrame(comandoContado)), 4);

    // Busy ten times: nothing ran, and the driver says so.
    emu.limparQuadros();
    emu.falharComando(comandoContado, FalhaDaruma::ocupado(), 1, 10);
    EXPECT_EQ(contar(), erroImpressora(QStringLiteral("Erro retornado pelo ECF: 35")));
    EXPECT_EQ(emu.quadros().count(TVOZaECFDaruma::MontaFrame(comandoContado)), 10);
    EXPECT_EQ(contadosNoArquivo(), 1);
    EXPECT_EQ(contar(), nenhuma);
    EXPECT_EQ(contadosNoArquivo(), 2);
}

TEST_F(EmuladoDaruma, RespostasPerdidasOuEstragadasNadaDobram)
{
    ecf.Ativar();
    const QByteArray quadro = TVOZaECFDaruma::MontaFrame(comandoContado);
    const struct {
        const char* caso;
        std::function<void()> falha;
        FalhaECF esperada;
        // the printer ran it (its reply is what went wrong)
        bool rodou;
    } casos[] = {
        {"silêncio", [&] { emu.falharComando(comandoContado, FalhaDaruma::silencio()); }, naoResponde, false},
        {"cortada", [&] { emu.cortarApos(6); }, naoResponde, true},
        {"sem os dois pontos", [&] { emu.trocarByte(0, 'x'); }, naoResponde, true},
        {"recusada", [&] { emu.falharComando(comandoContado, FalhaDaruma::codigo(16, 24)); },
         erroImpressora(QStringLiteral(
             "Erro de sintaxe no comando\r\nErro estendido (024 -> Erro no verificador da comunicação)")),
         false},
        // bytes around the reply: the reply within is read, once
        {"lixo antes", [&] { emu.lixoAntes(hex("07 58 0D")); }, nenhuma, true},
        {"bytes depois", [&] { emu.extraApos("zz"); }, nenhuma, true},
    };
    int esperado = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        emu.limparQuadros();
        c.falha();
        EXPECT_EQ(contar(), c.esperada);
        if (c.rodou)
            ++esperado;
        // Sent once, whatever came back: never run twice.
        EXPECT_EQ(emu.quadros().count(quadro), 1);
        EXPECT_EQ(contadosNoArquivo(), esperado);
        // And the next command works.
        EXPECT_EQ(contar(), nenhuma);
        ++esperado;
        EXPECT_EQ(contadosNoArquivo(), esperado);
    }
}

TEST_F(EmuladoDaruma, OutroRegistradorNaoEhTomadoPeloPedido)
{
    ecf.Ativar();
    emu.definirRegistrador(24, "0042");
    emu.definirRegistrador(23, "0007");
    const QByteArray quadro23 = hex("1C 52 C8 30 32 33 B7");
    emu.limparQuadros();
    emu.falharComando(hex("1C 52 C8 30 32 33"), FalhaDaruma::outroRegistrador(24), 1, 2);
    EXPECT_BYTES(ecf.RetornaInfoECF(QStringLiteral("23")), "0007");
    EXPECT_EQ(emu.quadros().count(quadro23), 3);

    emu.limparQuadros();
    emu.falharComando(hex("1C 52 C8 30 32 33"), FalhaDaruma::outroRegistrador(24), 1, 3);
    EXPECT_EQ(falhaDe([&] { ecf.RetornaInfoECF(QStringLiteral("23")); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Resposta do ECF não confere com o registrador 23")}));
    EXPECT_EQ(emu.quadros().count(quadro23), 3);
}

TEST_F(EmuladoDaruma, LeituraSerialLimpaEmLinhas)
{
    ecf.Ativar();
    const QByteArray texto = QByteArray("\x1B@") + "  LEITURA X\r\n" + hex("1B 57 31") + "TOTAL: 12,34" +
                             hex("1B 57 30") + "\r\n" + hex("1B 2D 01") + "FIM" + hex("1B 2D 00") + hex("00 00") +
                             "\r\n";
    const QByteArray leituraXSerial = hex("1C 46 EB 31");
    emu.tratarComando(leituraXSerial, [&](const PedidoDaruma&, ecfteste::EstadoFiscalEmulado&) {
        RespostaDaruma r = ecfteste::DadosDaruma(texto);
        r.forma = RespostaDaruma::Forma::Serial;
        return r;
    });
    QStringList linhas;
    ASSERT_EQ(falhaDe([&] { ecf.LeituraSerial(leituraXSerial, 10, linhas); }), nenhuma);
    // The text begins after the FS reply's error fields.
    EXPECT_EQ(linhas,
              (QStringList{QStringLiteral("  LEITURA X"), QStringLiteral("TOTAL: 12,34"), QStringLiteral("FIM")}));

    // A reading by FS R 0xC9 (its reply ":" 0xC9 and the query's number) begins after that number.
    const QByteArray leituraMFD = hex("1C 52 C9") + "024";
    emu.tratarComando(leituraMFD, [&](const PedidoDaruma&, ecfteste::EstadoFiscalEmulado&) {
        RespostaDaruma r = ecfteste::DadosDaruma(hex("C9") + "024COO 000123\r\nCOO 000124");
        r.forma = RespostaDaruma::Forma::Serial;
        return r;
    });
    ASSERT_EQ(falhaDe([&] { ecf.LeituraSerial(leituraMFD + "000123000124" + "12" + QByteArray(31, '1'), 10, linhas); }),
              nenhuma);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("COO 000123"), QStringLiteral("COO 000124")}));
}

}  // namespace
