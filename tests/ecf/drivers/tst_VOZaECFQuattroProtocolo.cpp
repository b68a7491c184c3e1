// The Quattro link over a real pseudo-terminal: the frame byte for byte, the reply's completeness,
// every status and error reply to its exact text (the check list, paper out against paper low, the
// error table, a code that does not read, a garbled reply), silence, a reply cut short and noise on
// the machine's clock with TimeOut 1 s, the continuation request without a purge, the
// end-of-printing poll, and the activation.
#include "PeerQuattro.h"

#include <EmuladorQuattro.h>

#include <Bytes.h>

#include <QThread>

using namespace quattroteste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

namespace {

const FalhaECF nenhuma{};
const FalhaECF semPapel{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")};
const QString kVerifique = QStringLiteral(
    "\r\nVerifique:\r\n- A impressora está ligada ? \r\n- A tampa está aberta ?\r\n- Os cabos estão conectados ?");
const FalhaECF kTimeout{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Quattro não está respondendo")};

}  // namespace

TEST(QuadroQuattro, EscPontoTextoChave)
{
    EXPECT_BYTES(TVOZaECFQuattro::MontaQuadro("28"), QByteArray::fromHex("1B 2E 32 38 7D"));
    EXPECT_BYTES(TVOZaECFQuattro::MontaQuadro("5604"), QByteArray::fromHex("1B 2E 35 36 30 34 7D"));
    const struct {
        QByteArray texto, seguro;
    } casos[] = {
        {"BOLO {FATIA}", "BOLO {FATIA)"},
        {"A\tB\r\nC\x1B", "A B  C "},
        {"\xC7" "AF\xC9", "\xC7" "AF\xC9"},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(TVOZaECFQuattro::TextoSeguro(c.texto), c.seguro);
}

TEST_F(FixtureQuattro, RespostaCompletaComTresCaracteresAoMenos)
{
    const struct {
        QByteArray recebido;
        bool completa;
    } casos[] = {{"}", false}, {"+}", false}, {".+}", true}, {".+0001}", true}, {".+0001", false}, {".+}x", false}};
    for (const auto& c : casos) {
        QByteArray r = c.recebido;
        QDateTime limite;
        EXPECT_EQ(ecf.VerificaFimLeitura(r, limite), c.completa) << testsupport::Dump(c.recebido);
    }
}

TEST_F(FixtureQuattro, CadaRespostaAteSeuTexto)
{
    const struct {
        QByteArray resposta;
        FalhaECF falha;
        int avisos;
    } casos[] = {
        {".+0001}", nenhuma, 0},
        // the line's status, seven characters in all
        {".-P002}", erroQuattro(QStringLiteral("Comando não foi enviado a Impressora.") + kVerifique), 0},
        {".-P003}", erroQuattro(QStringLiteral("Impressora fora de linha ou sem papel.") + kVerifique), 0},
        {".-P004}", erroQuattro(QStringLiteral("Não foi recebida a resposta da Impressora.") + kVerifique), 0},
        {".-P006}", erroQuattro(QStringLiteral("Não foi recebida a resposta da Impressora.") + kVerifique), 0},
        {".-P009}", erroQuattro(kVerifique), 0},
        // the printer's status
        {".-P00100}", erroQuattro(QStringLiteral("Impressora fora de linha\r\n") + kVerifique), 0},
        // paper: the last accepted tag ("0007") did not run; another tag ran, with the paper low
        {".-P005000007}", semPapel, 0},
        {".-P005000008}", nenhuma, 1},
        // refusals: the code in the three characters before "}"
        {".-0001ERRO 44}", erroQuattro(QStringLiteral("É preciso executar redução Z.")), 0},
        {".-0001EXECUTE A REDUCAO Z 44}", erroQuattro(QStringLiteral("É preciso executar redução Z.")), 0},
        {".-0001ERRO INTERNO 82}", erroQuattro(QStringLiteral("ERRO INTERNO 82")), 0},
        {".-0001ERRO DESCONHECIDO 99}", erroQuattro(QStringLiteral("ERRO DESCONHECIDO 99")), 0},
        {".-0001FALHA GERALX1A}", erroQuattro(QStringLiteral("FALHA GERALX1A")), 0},
        {".-0001ERRO:         98}", erroQuattro(QStringLiteral("Impressora não está respondendo.")), 0},
        // the readings' and the cheque's refusals
        {".-0001ERRO 38}", erroQuattro(QStringLiteral("O número da redução não é válido.")), 0},
        {".-0001ERRO 63}", erroQuattro(QStringLiteral("A data é inválida.")), 0},
        {".-0001ERRO 92}", erroQuattro(QStringLiteral("Valor do cheque não pode ser nulo ou valor não cabe no extenso.")), 0},
        {".-0001ERRO 96}", erroQuattro(QStringLiteral("Erro na gravação de modelo com cheque")), 0},
        {".-0001SEM PAPEL 68}", semPapel, 0},
        // a refusal without any text is still one
        {".-0001}", erroQuattro(QStringLiteral(".-0001}")), 0},
        // noise is no answer
        {"OK}", erroQuattro(QStringLiteral("Resposta inválida: OK}")), 0},
        {"\x02" "12}", erroQuattro(QStringLiteral("Resposta inválida: [STX]12}")), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.resposta));
        ecf.fsOldSeq = "0007";
        ecf.SetMsgPoucoPapel(0);
        poucoPapel = 0;
        peer.quando("99", c.resposta);
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("99"); }), c.falha);
        EXPECT_EQ(poucoPapel, c.avisos);
        EXPECT_BYTES(ecf.ComandoEnviado(), QByteArray("\x1B.99}"));
        if (c.falha == nenhuma) {
            EXPECT_BYTES(ecf.RespostaComando(), c.resposta);
        }
    }
    // An accepted reply keeps its tag; out of paper with the flag set is no error.
    peer.quando("99", ".+ABCD}");
    ecf.EnviaComando("99");
    EXPECT_BYTES(ecf.fsOldSeq, QByteArray("ABCD"));
    ecf.SetIgnorarErroSemPapel(true);
    peer.quando("99", ".-0001SEM PAPEL 68}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("99"); }), nenhuma);
    // The printer's own empty answer is its "not responding".
    QByteArray vazia = ".-0001ERRO:         98}";
    EXPECT_EQ(falhaDe([&] { ecf.TrataResposta(vazia, false); }), erroQuattro(QStringLiteral("Impressora não está respondendo.")));
}

TEST_F(FixtureQuattro, ContinuacaoSemPurgaEAsOutrasComPurga)
{
    // What the printer sent ahead waits in the port: "++" reads it, any other command purges it.
    peer.quando("97", ".+0001}");
    ecf.EnviaComando("97");
    peer.enviar(".+0001BLOCO}");
    QThread::msleep(100);
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("++"); }), nenhuma);
    EXPECT_BYTES(ecf.RespostaComando(), QByteArray(".+0001BLOCO}"));
    // A block of a transfer in any form passes.
    peer.quando("++", "TEXTO}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("++"); }), nenhuma);
    peer.enviar(".-0001LIXO 44}");
    QThread::msleep(100);
    peer.quando("98", ".+0002}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("98"); }), nenhuma);
    EXPECT_BYTES(ecf.RespostaComando(), QByteArray(".+0002}"));
}

TEST(QuattroNoEmulador, SilencioCorteERuidoTerminamEmErroEANadaSePerde)
{
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("quattro.ini"));
    ecfteste::EmuladorQuattro emu(15, arquivo);
    ecfteste::DonoECFTeste dono(emu.porta());
    QuattroTeste ecf(&dono);
    PrepararQuattro(dono, ecf, tmp.filePath(QStringLiteral("ecf.log")));
    ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
    EXPECT_EQ(ecf.GetNumVersao(), QStringLiteral("01.05"));
    ecf.AbreCupom();
    const QString aliquota = QStringLiteral("T01");
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), aliquota, plat::Decimal(1), plat::Decimal(3), {}, {}, {}, {}, 0);

    using R = ecfteste::EmuladorECF::RespostaRoteiro;
    const auto vender = [&] {
        ecf.VendeItem(QStringLiteral("2"), QStringLiteral("PAO"), aliquota, plat::Decimal(1), plat::Decimal(2), {}, {}, {}, {}, 0);
    };
    // Each fault, and the items the printer's memory holds after it: what it sold, once.
    const struct {
        std::function<void()> falha;
        FalhaECF esperada;
        int itens;
    } casos[] = {
        {[&] { emu.roteirizar("01", R::mudo()); }, kTimeout, 1},
        {[&] { emu.cortarApos(4); }, kTimeout, 2},
        {[&] { emu.lixoAntes("XY"); }, erroQuattro(QStringLiteral("Resposta inválida: XY.+0004}")), 3},
        {[&] { emu.roteirizar("01", R::com("ZZ01!}")); }, erroQuattro(QStringLiteral("Resposta inválida: ZZ01!}")), 3},
        {[&] { emu.extraApos("XY"); }, kTimeout, 4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.itens);
        c.falha();
        EXPECT_EQ(falhaDe(vender), c.esperada);
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo);
        EXPECT_EQ(e.outros.value(QStringLiteral("Quattro.Cupom")).count(QStringLiteral(";I,")), c.itens);
    }
    // The cut reply is in the log, and the next command works.
    QFile f(tmp.filePath(QStringLiteral("ecf.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("RespostaComando: .+00"));
    EXPECT_EQ(falhaDe(vender), nenhuma);
    EXPECT_EQ(int(emu.cupom().itens.size()), 5);
}

TEST_F(FixtureQuattro, FimDaImpressaoPeloPedido23)
{
    ecfteste::RelogioECF relogio;
    const struct {
        std::initializer_list<QByteArray> polls;
        int pedidos;
    } casos[] = {
        {{".+0001}", ".+0001}", ".+0000}"}, 3},
        // idle with the paper low: printing is over
        {{".+0005}"}, 1},
    };
    for (const auto& c : casos) {
        peer.limpar();
        peer.quando("23", c.polls);
        peer.quando("17", ".+0001}");
        ecf.SetAguardaImpressao(true);
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("17"); }), nenhuma);
        EXPECT_EQ(peer.vezes("23"), c.pedidos);
        EXPECT_FALSE(ecf.AguardaImpressao());
    }
}

TEST_F(FixtureQuattro, AtivacaoLeAVersao)
{
    ecf.Desativar();
    peer.quando("5604", ".+0401.05}");
    ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
    EXPECT_TRUE(ecf.Ativo());
    EXPECT_EQ(ecf.GetNumVersao(), QStringLiteral("01.05"));
    EXPECT_EQ(ecf.ModeloStr(), QStringLiteral("Quattro"));
    // Without a version the printer is not taken, and the port is closed again.
    ecf.Desativar();
    peer.quando("5604", ".+04}");
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora Quattro")}));
    EXPECT_FALSE(ecf.Ativo());
}
