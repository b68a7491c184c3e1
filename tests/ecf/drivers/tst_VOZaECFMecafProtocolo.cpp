// The Mecaf link on its emulated printer: the frame byte for byte, the result's mark and code with
// every kind of refusal, the paper warnings, silence and bad replies; the activation by firmware
// family and the printer's state, counters and totals. Replies a test needs exactly are scripted
// as literals: STX, the result, ETX.
#include "BancadaMecaf.h"

#include <Bytes.h>

#include <gtest/gtest.h>

namespace tst_mecaf_protocolo {

using ecfteste::BancadaMecaf;
using ecfteste::EmuladorECF;
using ecfteste::ErroMecaf;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

const FalhaECF nenhuma;
const FalhaECF semResposta{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Mecaf não está respondendo")};

QByteArray quadro(const QByteArray& resultado)
{
    return "\x02" + resultado + "\x03";
}

FalhaECF invalida(const QString& campo)
{
    return ErroMecaf(QStringLiteral("Resposta inválida: ") + campo);
}

class MecafLink : public ::testing::Test {
protected:
    void SetUp() override { b.ativar(); }
    FalhaECF enviar(const QByteArray& cmd)
    {
        return falhaDe([&] { b.ecf.EnviaComando(cmd); });
    }
    // After a fault the next command goes through, and the printer carried out nothing twice.
    void linhaAindaServe()
    {
        EXPECT_EQ(enviar("32"), nenhuma);
        EXPECT_EQ(b.emu.estado().COO, 0);
    }
    BancadaMecaf b;
};

TEST_F(MecafLink, QuadroEResultadoSemSTXEETX)
{
    b.emu.limparRecebido();
    QByteArray r;
    EXPECT_EQ(falhaDe([&] { r = b.ecf.EnviaComando("32"); }), nenhuma);
    EXPECT_BYTES(b.emu.recebido(), QByteArray::fromHex("02 1B 24 33 32 03"));
    EXPECT_BYTES(r, "+00000000000000");
}

TEST_F(MecafLink, RecusasEmTextoExato)
{
    const struct {
        QByteArray resposta;
        FalhaECF erro;
    } casos[] = {
        {"+000000", nenhuma},
        {"-000002", ErroMecaf(QStringLiteral("Comando inexistente"))},
        {"-000005", ErroMecaf(QStringLiteral("Campo deve iniciar com `@´, `&´ ou `%´"))},
        {"-000014", ErroMecaf(QStringLiteral("A situação tributária deve iniciar com `T´, `F´,`I´ ou ´N´"))},
        {"-000058", ErroMecaf(QStringLiteral("Falta completar valor do pagamento"))},
        {"-000077", ErroMecaf(QStringLiteral("Erro retornado pelo ECF: 77"))},
        // shorter than the code's place: code 0
        {"-0000", ErroMecaf(QStringLiteral("Erro retornado pelo ECF: 0"))},
        {"-000033", {QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}},
        // neither done nor refused: never taken as done
        {"?000000", invalida(QStringLiteral("?000000"))},
        {"", invalida(QString())},
        {"\x01+000000", invalida(QStringLiteral("[SOH]+000000"))},
    };
    for (const auto& c : casos) {
        b.emu.roteirizar("99", EmuladorECF::RespostaRoteiro::com(quadro(c.resposta)));
        EXPECT_EQ(enviar("99"), c.erro) << c.resposta.constData();
    }
    // Out of paper ignored for one command.
    b.emu.roteirizar("99", EmuladorECF::RespostaRoteiro::com(quadro("-000033")));
    b.ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(enviar("99"), nenhuma);
    linhaAindaServe();
}

TEST_F(MecafLink, PoucoPapelUmaVezPorPeriodoENuncaNasLeituras)
{
    int avisos = 0;
    b.ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    b.ecf.SetMsgPoucoPapel(30);
    b.emu.definirPapel(EmuladorECF::Papel::Pouco);
    b.ecf.AbreCupom();
    EXPECT_EQ(avisos, 1);
    // A receipt open puts 01 where the code sits in the other replies: the status warns of nothing.
    b.emu.status("01");
    EXPECT_EQ(b.ecf.GetEstado(), estVenda);
    b.emu.status("");
    EXPECT_EQ(avisos, 1);
    b.ecf.SubtotalizaCupom(plat::Decimal(), QByteArray());
    EXPECT_EQ(avisos, 1);
    b.emu.roteirizar("99", EmuladorECF::RespostaRoteiro::com(quadro("+000001")));
    EXPECT_EQ(enviar("99"), nenhuma);
    EXPECT_EQ(avisos, 1);
}

TEST_F(MecafLink, SilencioRespostaCortadaEBytesRuins)
{
    b.emu.silenciar(1);
    EXPECT_EQ(enviar("32"), semResposta);
    linhaAindaServe();
    // Cut before its ETX: the part that came is logged.
    b.emu.cortarApos(4);
    EXPECT_EQ(enviar("32"), semResposta);
    EXPECT_TRUE(b.log().contains("RespostaComando: [STX]+00")) << b.log().constData();
    linhaAindaServe();
    // Random bytes that never end in ETX.
    b.emu.roteirizar("32", EmuladorECF::RespostaRoteiro::com(QByteArray("\x15\x7F#8\xFEq", 6)));
    EXPECT_EQ(enviar("32"), semResposta);
    linhaAindaServe();
    // Garbage before the reply: the result is no "+" or "-" one.
    b.emu.roteirizar("32", EmuladorECF::RespostaRoteiro::comLixo("#"));
    EXPECT_TRUE(enviar("32").mensagem.startsWith(
        QStringLiteral("Erro retornado pela Impressora: Mecaf\n\nResposta inválida: [STX]+0000")));
    linhaAindaServe();
    // Bytes after a whole reply are purged before the next frame, whatever the reply they met.
    b.emu.extraApos("zz");
    enviar("32");
    linhaAindaServe();
}

TEST(MecafAtivacao, FamiliaColunasEVersaoVazia)
{
    const struct {
        QByteArray versao;
        bool nova;
        int colunas;
    } casos[] = {
        {"0201000", true, 48}, {"0301000", true, 48}, {"0400000", true, 48},
        {"0302000", true, 40}, {"0150000", false, 40},
    };
    for (const auto& c : casos) {
        BancadaMecaf b(c.versao);
        b.ecf.Ativar();
        EXPECT_EQ(b.ecf.VersaoNova(), c.nova) << c.versao.constData();
        EXPECT_EQ(b.ecf.Colunas(), c.colunas) << c.versao.constData();
    }
    BancadaMecaf b;
    b.emu.registrador(47, "");
    EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora Mecaf")}));
    EXPECT_FALSE(b.ecf.Ativo());
}

TEST_F(MecafLink, EstadoPelosBytesDoStatus)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);
    const struct {
        QByteArray a, b, c, r83, r84;
        TVOZaECFEstado estado;
    } casos[] = {
        {"21", "00", "00", "201226", "00", estRequerZ},
        {"00", "80", "00", "201226", "00", estRequerX},
        {"01", "00", "10", "201226", "00", estPagamento},
        {"01", "00", "02", "201226", "00", estPagamento},
        {"01", "00", "00", "201226", "00", estVenda},
        {"04", "00", "00", "201226", "00", estBloqueada},
        {"04", "00", "00", "20/12/26", "00", estBloqueada},
        {"04", "00", "00", "191226", "00", estLivre},
        {"04", "00", "00", "191226", "02", estRelatorio},
        {"00", "00", "00", "201226", "04", estRelatorio},
    };
    for (const auto& c : casos) {
        b.emu.status(c.a, "00", c.b, c.c);
        b.emu.registrador(83, c.r83);
        b.emu.registrador(84, c.r84);
        EXPECT_EQ(b.ecf.GetEstado(), c.estado) << c.a.constData() << " " << c.r83.constData();
    }
    // A status byte that is not hexadecimal.
    b.emu.status("0G");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }), invalida(QStringLiteral("0G")));
    plat::DefinirRelogio(&b.relogio);
    b.ecf.Desativar();
    b.emu.limparComandos();
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(b.comandos().empty());
}

TEST_F(MecafLink, ContadoresTotaisEDatas)
{
    b.emu.registrador(96, "000000000003000");
    b.emu.registrador(97, "000000000000500");
    EXPECT_EQ(b.ecf.GetTotalPago(), plat::Decimal::deMantissa(3500, 2));
    b.emu.registrador(97, "000000000000500-");
    EXPECT_EQ(b.ecf.GetTotalPago(), plat::Decimal::deMantissa(2500, 2));

    b.emu.registrador(41, "000123");
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000123"));
    b.emu.registrador(41, "ABCDEF");
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000000"));

    b.emu.limparComandos();
    EXPECT_EQ(b.ecf.GetIE(), QStringLiteral("110042490114   "));
    EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"34M88"});

    b.emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7));
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7)));
    b.emu.roteirizar("33", EmuladorECF::RespostaRoteiro::com(quadro("+000032/13/26 09:05:07")));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }), invalida(QStringLiteral("32/13/26")));
    b.emu.registrador(83, "191226");
    EXPECT_EQ(b.ecf.GetDataMovimento().date(), QDate(2026, 12, 19));
    b.emu.registrador(83, "19x226");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataMovimento(); }), invalida(QStringLiteral("19x226")));
}

}  // namespace tst_mecaf_protocolo
