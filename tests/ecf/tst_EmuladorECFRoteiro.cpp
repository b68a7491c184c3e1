// The harness's scripted answers and printer conditions, on the plain-frame test printer through its
// pseudo-terminal: a reply written by the test, garbage before the printer's own, silence, the
// n-th command of a kind, busy polls and the paper counted, the printer off line on both ends of the
// line, and the pauses of the program's clock recorded. Silence is waited 300 ms on the machine's
// clock; the rest runs at once.
#include "DonoECFTeste.h"
#include "DriverQuadroTeste.h"
#include "EmuladorQuadroTeste.h"
#include "PontaECF.h"
#include "RelogioECF.h"

#include <Bytes.h>

#include <gtest/gtest.h>

using ecfteste::EmuladorECF;
using ecfteste::EmuladorQuadroTeste;
using ecfteste::PontaECF;
using R = ecfteste::EmuladorECF::RespostaRoteiro;

namespace {

// The frames of the protocol, as the printer's table gives them.
const QByteArray pedidoC("\x02\x01" "C" "\x43", 4);
const QByteArray respostaC0("\x02\x07" "A000000" "\x61", 10);
const QByteArray pedidoO("\x02\x01" "O" "\x4F", 4);
const QByteArray respostaA("\x02\x01" "A" "\x41", 4);

}  // namespace

TEST(EmuladorECFRoteiro, RespostasPorComando)
{
    EmuladorQuadroTeste emu(7);
    PontaECF ponta(emu.caminho());
    // The second "C" from now gets the test's bytes; "O" its own reply after garbage, twice.
    emu.roteirizar("C", R::com("XYZ"), 2);
    emu.roteirizar("O", R::comLixo("\x15\x15"), 1, 2);
    EXPECT_BYTES(ponta.trocar(pedidoC), respostaC0);
    EXPECT_BYTES(ponta.trocar(pedidoC), "XYZ");
    EXPECT_BYTES(ponta.trocar(pedidoC), respostaC0);
    EXPECT_BYTES(ponta.trocar(pedidoO), "\x15\x15" + respostaA);
    EXPECT_BYTES(ponta.trocar(pedidoO), "\x15\x15" + respostaA);
    EXPECT_BYTES(ponta.trocar(pedidoO), respostaA);
    // The replaced "C" did not run; every "O" did (three receipts opened).
    EXPECT_EQ(emu.estado().COO, 3);

    // Silence replaces the reply and the command does not run; the next one is answered.
    emu.roteirizar("O", R::mudo());
    ponta.enviar(pedidoO);
    EXPECT_TRUE(ponta.ler(300).isEmpty());
    EXPECT_EQ(emu.estado().COO, 3);
    EXPECT_BYTES(ponta.trocar(pedidoO), respostaA);
    EXPECT_EQ(emu.estado().COO, 4);
}

TEST(EmuladorECFRoteiro, OcupadoPapelEForaDeLinha)
{
    EmuladorQuadroTeste emu(7);
    PontaECF ponta(emu.caminho());
    // Busy for the polls after a command, counted down one per poll; the paper from a command on.
    emu.roteirizar("O", R::ocupadoPor(2));
    emu.roteirizar("C", R::comPapel(EmuladorECF::Papel::Pouco));
    EXPECT_FALSE(emu.ocupado());
    EXPECT_BYTES(ponta.trocar(pedidoO), respostaA);
    EXPECT_TRUE(emu.ocupado());
    EXPECT_TRUE(emu.ocupado());
    EXPECT_FALSE(emu.ocupado());
    EXPECT_EQ(emu.papel(), EmuladorECF::Papel::Normal);
    EXPECT_BYTES(ponta.trocar(pedidoC), "\x02\x07" "A000001" "\x62");
    EXPECT_EQ(emu.papel(), EmuladorECF::Papel::Pouco);
    emu.ocupar(1);
    EXPECT_TRUE(emu.ocupado());
    EXPECT_FALSE(emu.ocupado());

    // Off line: the frame is recorded and not answered, nor run.
    emu.definirForaDeLinha(true);
    emu.limparRecebido();
    ponta.enviar(pedidoO);
    EXPECT_TRUE(ponta.ler(300).isEmpty());
    EXPECT_BYTES(emu.recebido(), pedidoO);
    EXPECT_EQ(emu.estado().COO, 1);
    emu.definirForaDeLinha(false);
    EXPECT_BYTES(ponta.trocar(pedidoO), respostaA);
}

// The driver's side of a printer off line: the line down under a hardware handshake once the
// pseudo-terminal's missing modem lines are no longer taken as on, its wait passing on the clock.
TEST(EmuladorECFRoteiro, ImpressoraForaDeLinhaNoDriver)
{
    EmuladorQuadroTeste emu(7);
    ecfteste::DonoECFTeste dono(emu.porta());
    quadroteste::TVOZaECFQuadroTeste ecf(&dono);
    dono.driver = &ecf;
    ecf.SetTimeOut(1);
    ecf.Ativar();
    ecfteste::RelogioECF relogio;
    const QDateTime antes = plat::Agora();
    TVOZaDevice& porta = *dono.device();
    ecfteste::ImpressoraForaDeLinha(porta);
    EXPECT_EQ(porta.HandShake(), hsRTS_CTS);
    EXPECT_FALSE(porta.EmLinha(2));
    // It looked for two seconds of the program's clock, in pauses of 10 ms.
    EXPECT_GE(antes.msecsTo(plat::Agora()), 2000);
    EXPECT_GE(relogio.quantas(10), 100);
    ecfteste::ImpressoraForaDeLinha(porta, false);
    relogio.limpar();
    EXPECT_TRUE(porta.EmLinha(2));
    EXPECT_TRUE(relogio.pausas().empty());
    ecf.Desativar();
}
