// Filizola scales: the reply rule as a table, and over a pseudo-terminal the request that is
// repeated while the weight is still moving.
#include "tst_VOZaBALEmulador.h"

#include <VOZaBAL.h>
#include <VOZaBALFilizola.h>

#include <gtest/gtest.h>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

}  // namespace

TEST(VOZaBALFilizola, RespostaParaPeso)
{
    const struct {
        QByteArray resposta;
        const char* peso;
    } casos[] = {
        {"\x02" "01250\x03", "1.25"},        // grams between STX and ETX
        {"00,750\r", "0.75"},                // kilograms, ended by CR
        {"\x02" "1.250\x03", "1.25"},
        {"01250", "1.25"},                   // no frame at all
        {"\x02" "01250\x03" "99\r", "1.25"}, // what follows ETX is ignored
        {"\x02" "01\r250\x03", "0"},         // ETX wins over an earlier CR: "01\r250" is no number
        {"\x02 0750 \x03", "0.75"},
        {"\x02IIIII\x03", "-1"},
        {"\x02NNNNN\x03", "-2"},
        {"\x02SSSSS\x03", "-10"},
        {"", "0"},
        {"\x02\x03", "0"},
        {"\x02?????\x03", "0"},
        {"\x02" "00125000000\x03", "1.25"},  // 11 characters or more: the first six are grams
        {"\x02" "01,250 00000\x03", "1.25"},  // ... or kilograms when written with a separator
        {"\x02" "-01250\x03", "-2"},
        {"\x02IIIIIIIIIII\x03", "-1"},
    };
    for (const auto& c : casos) {
        TVOZaBAL bal;
        bal.SetModelo(balFilizola);
        EXPECT_EQ(bal.InterpretarRepostaPeso(c.resposta), D(c.peso)) << c.resposta.toHex().constData();
    }
}

TEST(VOZaBALFilizola, LeituraPelaPorta)
{
    const struct {
        const char* nome;
        std::vector<std::optional<QByteArray>> roteiro;
        int timeOut;
        const char* peso;
        int pedidos;
    } casos[] = {
        {"estavel", {QByteArray("\x02" "01250\x03")}, 3000, "1.25", 1},
        {"instavel e perguntado de novo",
         {QByteArray("\x02IIIII\x03"), QByteArray("\x02IIIII\x03"), QByteArray("\x02" "02500\x03")}, 5000, "2.5", 3},
        {"sobrecarga", {QByteArray("\x02SSSSS\x03"), QByteArray("\x02" "01250\x03")}, 3000, "-10", 1},
        {"negativo", {QByteArray("\x02NNNNN\x03")}, 3000, "-2", 1},
        {"sem resposta", {std::nullopt}, 500, "-9", 1},
        {"instavel e depois mudo", {QByteArray("\x02IIIII\x03"), std::nullopt}, 1000, "-9", 2},
    };
    for (const auto& c : casos) {
        EmuladorBalanca emu;
        emu.responder(c.roteiro);
        TVOZaBAL bal;
        bal.SetModelo(balFilizola);
        bal.SetPorta(emu.porta());
        EXPECT_EQ(bal.LePeso(c.timeOut), D(c.peso)) << c.nome;
        EXPECT_EQ(emu.pedidos(), c.pedidos) << c.nome;
        EXPECT_EQ(bal.UltimoPesoLido(), D(c.peso)) << c.nome;
        EXPECT_FALSE(bal.Ativo()) << c.nome;
    }
}
