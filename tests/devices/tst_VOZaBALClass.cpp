// The driver base and generic driver: the shared weight-text rule, the cut-out of the generic reply,
// waiting for a stable weight over a pseudo-terminal, and the log.
#include "tst_VOZaBALEmulador.h"

#include <VOZaBAL.h>
#include <VOZaBALClass.h>
#include <VOZaDevice.h>

#include <Relogio.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

// A scale with no port, logging to the file given, activated: the driver's log without a device.
void AtivarSemPorta(TVOZaBAL& bal, const QString& arqLog)
{
    bal.SetPorta(QString());
    bal.SetArqLOG(arqLog);
    bal.Ativar();
}

}  // namespace

TEST(VOZaBALClass, TextoDoPeso)
{
    const struct {
        const char* texto;
        int divisor;
        const char* peso;
    } casos[] = {
        {"1250", 1000, "1.25"},     // no separator: grams
        {"01250", 100, "12.5"},     // the divisor decides the unit
        {"1.250", 1000, "1.25"},    // a separator: kilograms as written
        {"1,250", 1000, "1.25"},    // the comma is a separator as well
        {" 0750 ", 1000, "0.75"},   // blanks around do not matter
        {"-00,500", 1000, "-2"},     // a weight below zero is the negative status ...
        {"-1,000", 1000, "-2"},      // ... never a number that reads as another status
        {"-9000", 1000, "-2"},
        {"-0", 1000, "0"},
        {"IIIII", 1000, "-1"},      // unstable
        {"  I", 1000, "-1"},        // the first character after trimming decides
        {"NNNNN", 1000, "-2"},      // negative
        {"SSSSS", 1000, "-10"},     // overweight
        {"", 1000, "0"},
        {"xyz", 1000, "0"},
        {"1.234,56", 1000, "0"},    // two separators: not a number, and "1" is no status
        {"12 50", 1000, "0"},
        {"i", 1000, "0"},           // status letters are upper case
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaBALClass::TextoParaPeso(c.texto, c.divisor), D(c.peso)) << c.texto;
}

TEST(VOZaBALClass, PesoNoLog)
{
    const struct {
        const char* peso;
        const char* texto;
    } casos[] = {{"1.250", "1,25"}, {"-9", "-9"}, {"0", "0"}, {"12.500", "12,5"}, {"10.000", "10"}, {"-0.5", "-0,5"}};
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaBALClass::PesoParaTexto(D(c.peso)), QString::fromLatin1(c.texto)) << c.peso;
}

TEST(VOZaBALClass, RecorteDaRespostaGenerica)
{
    const struct {
        int posIni, posFim;
        const char* resposta;
        const char* peso;
    } casos[] = {
        {3, 5, "xx01250yy", "1.25"},  // the second number is a length
        {0, 0, "xx01250yy", "0"},     // no positions: every reply is no weight
        {3, 5, "", "0"},
        {1, 6, "01,250yy", "1.25"},
        {3, 5, "xxIIIIIyy", "-1"},
        {3, 5, "xx 750 yy", "0.75"},  // the cut-out is trimmed
        {0, 5, "01250yy", "1.25"},    // a start below 1 counts from the first character
        {3, 0, "xx01250yy", "0"},     // nothing cut out
        {12, 5, "xx01250yy", "0"},    // past the end
    };
    for (const auto& c : casos) {
        TVOZaBAL bal;
        bal.SetPosIni(c.posIni);
        bal.SetPosFim(c.posFim);
        EXPECT_EQ(bal.InterpretarRepostaPeso(c.resposta), D(c.peso)) << c.resposta << " " << c.posIni << "/" << c.posFim;
    }
}

TEST(VOZaBALClass, ExigeOComponenteComoDono)
{
    try {
        TVOZaBALClass driver(nullptr);
        FAIL() << "created without an owner";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Essa Classe deve ser instanciada por TVOZaBAL"));
    }
}

TEST(VOZaBALClass, PortaVaziaAtivaSemAbrir)
{
    TVOZaBAL bal;
    bal.SetPorta(QString());
    bal.Ativar();
    EXPECT_TRUE(bal.Ativo());
    EXPECT_TRUE(bal.BAL()->Ativo());
    EXPECT_FALSE(bal.Device()->Ativo());
    bal.Desativar();
    EXPECT_FALSE(bal.Ativo());
}

// The generic driver waits for a stable weight: it asks again while the reply reads as unstable and
// stops at the first other result, whatever it is.
TEST(VOZaBALClass, AguardaPesoEstavel)
{
    const struct {
        const char* nome;
        std::vector<std::optional<QByteArray>> roteiro;
        int timeOut;
        const char* peso;
        int pedidos;
    } casos[] = {
        {"estavel", {QByteArray("xx01250yy")}, 3000, "1.25", 1},
        {"instavel e estavel", {QByteArray("xxIIIIIyy"), QByteArray("xxIIIIIyy"), QByteArray("xx00750yy")}, 5000, "0.75", 3},
        {"sem peso encerra", {QByteArray("xxABCDEyy"), QByteArray("xx01250yy")}, 3000, "0", 1},
        {"negativo encerra", {QByteArray("xxNNNNNyy"), QByteArray("xx01250yy")}, 3000, "-2", 1},
        {"sem resposta encerra", {std::nullopt, QByteArray("xx01250yy")}, 300, "-9", 1},
    };
    for (const auto& c : casos) {
        EmuladorBalanca emu;
        emu.responder(c.roteiro);
        TVOZaBAL bal;
        bal.SetPorta(emu.porta());
        bal.SetPosIni(3);
        bal.SetPosFim(5);
        EXPECT_EQ(bal.LePeso(c.timeOut), D(c.peso)) << c.nome;
        EXPECT_EQ(emu.pedidos(), c.pedidos) << c.nome;
        EXPECT_EQ(emu.recebido(), QByteArray(c.pedidos, '\x05')) << c.nome;
    }
}

// A scale that never settles: the wait gives up at the deadline with the unstable result, after
// asking more than once.
TEST(VOZaBALClass, InstavelAteOPrazo)
{
    EmuladorBalanca emu;
    emu.responderVezes("xxIIIIIyy", 100);
    TVOZaBAL bal;
    bal.SetPorta(emu.porta());
    bal.SetPosIni(3);
    bal.SetPosFim(5);
    EXPECT_EQ(bal.LePeso(1200), Decimal(balPesoInstavel));
    EXPECT_GE(emu.pedidos(), 2);
    EXPECT_EQ(bal.UltimaResposta(), QByteArray("xxIIIIIyy"));
}

TEST(VOZaBALClass, Log)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("balanca.log"));
    EmuladorBalanca emu;
    emu.responder({QByteArray("\x02xx01250yy\x03")});
    TVOZaBAL bal;
    bal.SetPorta(emu.porta());
    bal.SetPosIni(4);
    bal.SetPosFim(5);
    bal.SetArqLOG(arq);
    ASSERT_EQ(bal.LePeso(2000), D("1.25"));

    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    const QByteArray tracos(80, '-');
    EXPECT_TRUE(log.startsWith("\r\n" + tracos + "\r\nATIVAR - ")) << log.constData();
    EXPECT_TRUE(log.contains(" - Modelo: Generica - Porta: COM9         Device: BAUD=9600 DATA=8 PARITY=N STOP=1"))
        << log.constData();
    EXPECT_TRUE(log.contains("\r\n" + tracos + "\r\n\r\n - ")) << log.constData();
    EXPECT_TRUE(log.contains(" TX -> [ENQ]\r\n")) << log.constData();
    EXPECT_TRUE(log.contains(" RX <- [STX]xx01250yy[ETX]\r\n")) << log.constData();
    EXPECT_TRUE(log.endsWith("\r\n" + QByteArray(14, ' ') + "UltimoPesoLido: 1,25 - Resposta: [STX]xx01250yy[ETX]\r\n"))
        << log.constData();
    // The device keeps its own log, which stays off.
    EXPECT_FALSE(log.contains("LeString("));
}

TEST(VOZaBALClass, LogEmPastaInexistenteNaoAtrapalha)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("nao/existe/balanca.log"));
    TVOZaBAL bal;
    AtivarSemPorta(bal, arq);
    EXPECT_EQ(bal.InterpretarRepostaPeso("xx"), Decimal(0));
    EXPECT_FALSE(QFile::exists(arq));
}

// The log takes the program's clock, and a log file made here is its owner's alone, as the port's
// own log: it holds every weight read at the counter.
TEST(VOZaBALClass, LogNoRelogioDoProgramaEArquivoSoDoDono)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(23, 59, 58, 7)));
    plat::DefinirRelogio(&relogio);
    const auto restaurar = qScopeGuard([] { plat::DefinirRelogio(nullptr); });
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("balanca.log"));
    TVOZaBAL bal;
    AtivarSemPorta(bal, arq);
    bal.BAL()->LeSerial(100);

    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    EXPECT_TRUE(log.contains("\r\nATIVAR - 20/12/26 23:59:58:007 - Modelo: Generica - Porta:          Device: "))
        << log.constData();
    EXPECT_TRUE(log.contains("\r\n - 23:59:58:007 RX <- \r\n")) << log.constData();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(arq).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
