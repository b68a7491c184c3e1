// Toledo scales: the reply forms (protocols A, B, C and the Ethernet frame) as a table, the
// two-decimal switch of protocol A that stays, and over a pseudo-terminal the single request.
#include "tst_VOZaBALEmulador.h"

#include <VOZaBAL.h>
#include <VOZaBALToledo.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

// Protocol A: STX, a status byte, six weight characters, the status byte checked for two decimals,
// twelve more characters and CR at the 22nd position.
QByteArray protocoloA(const QByteArray& peso, char status)
{
    return "\x02" "A" + peso + status + QByteArray(12, '0') + "\r";
}

// The Ethernet frame: STX, "02", three characters, the weight, filler and ETX 60 positions after STX.
QByteArray quadroEth(const QByteArray& peso)
{
    return "\x02" "02" "XYZ" + peso + QByteArray(48, '.') + "\x03";
}

const TVOZaBALToledo& driver(const TVOZaBAL& bal)
{
    return *dynamic_cast<const TVOZaBALToledo*>(bal.BAL());
}

}  // namespace

TEST(VOZaBALToledo, RespostaParaPeso)
{
    const struct {
        QByteArray resposta;
        const char* peso;
        const char* protocolo;
    } casos[] = {
        {"\x02" "01250\x03", "1.25", "Protocolo B"},
        {"\x02" "01250\r", "1.25", "Protocolo C"},
        {"01250\r", "1.25", "Protocolo C"},            // no STX at all
        {"01250", "1.25", "Não Definido"},             // neither ETX nor CR: the form stays unnamed
        {"\x02 1,250 \x03", "1.25", "Protocolo B"},
        {"lixo\x02zz\x02" "00750\x03", "0.75", "Protocolo B"},  // the last STX counts
        {"\x02IIIII\x03", "-1", "Protocolo B"},
        {"\x02NNNNN\x03", "-2", "Protocolo B"},
        {"\x02SSSSS\x03", "-10", "Protocolo B"},
        {"\x02-1,000\x03", "-2", "Protocolo B"},   // a negative weight, not the unstable code
        {"\x02?????\x03", "0", "Protocolo B"},
        {"\x02\x03", "0", "Protocolo B"},
        {"", "0", "Não Definido"},
        {protocoloA("001250", '0'), "1.25", "Protocolo A"},
        {protocoloA("IIIIII", '0'), "-1", "Protocolo A"},
        {quadroEth("001250"), "1.25", "Protocolo Eth"},
        {"ab" + quadroEth("002500") + "resto", "2.5", "Protocolo Eth"},
    };
    for (const auto& c : casos) {
        TVOZaBAL bal;
        bal.SetModelo(balToledo);
        EXPECT_EQ(bal.InterpretarRepostaPeso(c.resposta), D(c.peso)) << c.resposta.toHex().constData();
        EXPECT_EQ(driver(bal).Protocolo(), QByteArray(c.protocolo)) << c.resposta.toHex().constData();
    }
}

TEST(VOZaBALToledo, ProtocoloAComDuasDecimaisFica)
{
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    EXPECT_EQ(bal.InterpretarRepostaPeso(protocoloA("001250", '8')), D("12.5"));  // '8' has bit 3 set
    EXPECT_EQ(driver(bal).Decimais(), 100);
    // Later integer replies of any form are hundredths too, and a plain status byte does not undo it.
    EXPECT_EQ(bal.InterpretarRepostaPeso("\x02" "01250\x03"), D("12.5"));
    EXPECT_EQ(bal.InterpretarRepostaPeso(protocoloA("001250", '0')), D("12.5"));
    // Written with a separator the weight is read as it stands.
    EXPECT_EQ(bal.InterpretarRepostaPeso("\x02" "1,250\x03"), D("1.25"));
}

TEST(VOZaBALToledo, QuadroEthFicaComoResposta)
{
    EmuladorBalanca emu;
    const QByteArray quadro = quadroEth("001250");
    emu.responder({"ab" + quadro + "resto"});
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetPorta(emu.porta());
    EXPECT_EQ(bal.LePeso(2000), D("1.25"));
    EXPECT_EQ(bal.UltimaResposta(), quadro);
}

TEST(VOZaBALToledo, LeituraPelaPorta)
{
    const struct {
        const char* nome;
        std::vector<std::optional<QByteArray>> roteiro;
        int timeOut;
        const char* peso;
    } casos[] = {
        {"estavel", {QByteArray("\x02" "01250\x03")}, 2000, "1.25"},
        // the first answer is returned, unstable or not: no second request
        {"instavel", {QByteArray("\x02IIIII\x03"), QByteArray("\x02" "01250\x03")}, 2000, "-1"},
        {"sobrecarga", {QByteArray("\x02SSSSS\x03")}, 2000, "-10"},
        {"sem resposta", {std::nullopt, QByteArray("\x02" "01250\x03")}, 300, "-9"},
    };
    for (const auto& c : casos) {
        EmuladorBalanca emu;
        emu.responder(c.roteiro);
        TVOZaBAL bal;
        bal.SetModelo(balToledo);
        bal.SetPorta(emu.porta());
        EXPECT_EQ(bal.LePeso(c.timeOut), D(c.peso)) << c.nome;
        EXPECT_EQ(emu.pedidos(), 1) << c.nome;
    }
}

TEST(VOZaBALToledo, LogNomeiaOProtocolo)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("toledo.log"));
    EmuladorBalanca emu;
    emu.responder({QByteArray("\x02" "01250\r")});
    TVOZaBAL bal;
    bal.SetModelo(balToledo);
    bal.SetArqLOG(arq);
    bal.SetPorta(emu.porta());
    ASSERT_EQ(bal.LePeso(2000), D("1.25"));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    EXPECT_TRUE(log.contains(" - Modelo: Toledo - Porta: COM9")) << log.constData();
    EXPECT_TRUE(log.endsWith("UltimoPesoLido: 1,25 - Resposta: [STX]01250[CR] - Protocolo: Protocolo C\r\n"))
        << log.constData();
}
