// The ICash link: the frame byte for byte, the acknowledgement (ACK, NAK, silence, another byte,
// the resends and the retry question), the reply (its check, the NAK and the resent reply, the fifth
// bad one), the status and error bytes with their texts, the state by ST1, the flags and the version,
// on the emulated printer over a real pseudo-terminal. Frames are written by hand from the
// protocol's table. Silence of a reply is real time on the line with a TimeOut of 1 second; the
// acknowledgement's wait runs on the test clock.
#include "BancadaICash.h"

#include <QRandomGenerator>

namespace tst_icash_protocolo {

using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::EmuladorECF;
using namespace icashteste;

const FalhaECF nenhuma{};

QString erroImpressora(const char* erro, const char* status)
{
    return QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nErro..: ") + QString::fromUtf8(erro) +
           QStringLiteral("\r\nStatus: ") + QString::fromUtf8(status);
}

TEST(QuadroICash, ByteAByte)
{
    EXPECT_BYTES(icash::Quadro("10"), hex("02 31 30 03 00 66"));
    // 0x10B: the overflow in the high check byte.
    EXPECT_BYTES(icash::Quadro("67081"), hex("02 36 37 30 38 31 03 01 0B"));
    EXPECT_TRUE(icash::Quadro("").isEmpty());
    EXPECT_EQ(icash::LimpaDadosSerial(QByteArray("A\0B\0", 4)), QByteArray("A B "));
}

TEST(VOZaECFICashProtocolo, AtivacaoLeVersaoEEstadoNoFio)
{
    BancadaICash b;
    b.emu.identidade.versao = "01.05.00";
    // Inactive: no state is read.
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(b.emu.quadros().isEmpty());

    b.ecf.Ativar();
    EXPECT_EQ(b.emu.quadros(), QList<QByteArray>{hex("02 36 37 30 38 39 03 01 13")});
    EXPECT_EQ(b.ecf.GetNumVersao(), QStringLiteral("01.05.00"));
    EXPECT_EQ(b.emu.quadros().size(), 1);  // read once

    ASSERT_TRUE(b.aguardar([&] { return b.emu.acksRecebidos() == 1; }));
    b.emu.limparComandos();
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    EXPECT_EQ(b.emu.quadros(), QList<QByteArray>{hex("02 31 30 03 00 66")});
    // The reply acknowledged, never a frame's worth of bytes more.
    EXPECT_EQ(b.emu.acksRecebidos(), 0);  // two bytes: nothing to check
    b.ecf.GetNumSerie();
    EXPECT_TRUE(b.aguardar([&] { return b.emu.acksRecebidos() == 1; }));
    EXPECT_TRUE(b.log().contains("TX -> "));
}

TEST(VOZaECFICashProtocolo, SemVersaoOuPortaSerialNaoAtiva)
{
    BancadaICash b;
    // Status bytes alone: no version.
    b.emu.roteirizar("67089", EmuladorECF::RespostaRoteiro::com("0 "));
    EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora ICash")}));
    EXPECT_FALSE(b.ecf.Ativo());
    // A port that is not serial is refused before anything is sent.
    ecfteste::DonoECFTeste outro(b.tmp.filePath(QStringLiteral("ecf.txt")));
    TVOZaECFICash d(&outro);
    EXPECT_EQ(falhaDe([&] { d.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora: ICash requer\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
    EXPECT_FALSE(d.Ativo());
}

TEST(VOZaECFICashProtocolo, AckNakSilencioEOutroByte)
{
    BancadaICash b;
    b.ativar();

    // NAK twice, then ACK: sent three times, no question.
    b.emu.responderAoQuadro('\x15', 2);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }), nenhuma);
    EXPECT_EQ(b.emu.quadros().size(), 3);
    EXPECT_TRUE(b.perguntas.empty());

    const struct {
        char byte;
        QString texto;
    } casos[] = {
        {0, QStringLiteral("Impressora ICash não responde (ACK = 0)")},
        {'\x15', QStringLiteral("Impressora ICash não reconheceu o Comando\r\n (ACK = 21)")},
        {'X', QStringLiteral("Erro. Resposta da Impressora ICash inválida\r\n (ACK = 88)")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.byte));
        b.emu.limparComandos();
        b.perguntas.clear();
        // Three failures: the third asks; "no" raises that failure, and nothing ran.
        b.emu.responderAoQuadro(c.byte, 3);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), semResposta(c.texto));
        ASSERT_EQ(b.perguntas.size(), 1u);
        EXPECT_EQ(b.perguntas[0].mensagem, c.texto + dica());
        EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerACK"));
        EXPECT_EQ(b.emu.quadros().size(), 3);
        EXPECT_TRUE(b.emu.comandos().isEmpty());
        EXPECT_EQ(b.ecf.ACK(), quint8(c.byte));
    }

    // A retry at the question sends it once more, and the next failure asks again.
    b.perguntas.clear();
    b.retentar = 2;
    b.emu.responderAoQuadro(0, 4);
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("IC0101000000000123"));
    EXPECT_EQ(b.perguntas.size(), 2u);
    // And the next command works.
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
}

TEST(VOZaECFICashProtocolo, RespostaComChecagemErradaRecebeNAK)
{
    BancadaICash b;
    b.ativar();
    b.emu.corromperRespostas(1);
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("IC0101000000000123"));
    EXPECT_EQ(b.emu.naksRecebidos(), 1);
    EXPECT_TRUE(b.aguardar([&] { return b.emu.acksRecebidos() == 1; }));
    EXPECT_EQ(b.emu.comandos().size(), 1);

    // Four bad replies still end in the good one; the fifth fails the command.
    b.emu.limparComandos();
    b.emu.corromperRespostas(4);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), nenhuma);
    EXPECT_EQ(b.emu.naksRecebidos(), 4);
    b.emu.limparComandos();
    b.emu.corromperRespostas(5);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }),
              semResposta(QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nCheckSum da resposta inválido")));
    EXPECT_EQ(b.emu.naksRecebidos(), 4);
    EXPECT_EQ(b.emu.comandos().size(), 1);
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
}

TEST(VOZaECFICashProtocolo, ErrosDaImpressora)
{
    BancadaICash b;
    b.ativar();
    const struct {
        QByteArray resposta;
        FalhaECF falha;
    } casos[] = {
        {"1$", semResposta(erroImpressora("Comando Inválido", "Cupom Fiscal Aberto (Cabeçalho Impresso)"))},
        {"0 ", nenhuma},
        {"E" "D", semResposta(erroImpressora("Efetuar Redução Z", "Obrigatório Fechar Dia"))},
        // No error byte is no success.
        {QByteArray("0\0", 2), semResposta(erroImpressora("Erro retornado pelo ECF ICash: 0", "Em período de vendas"))},
        {"Z!", semResposta(QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nErro..: Erro retornado pelo ECF "
                                          "ICash: 33\r\nStatus: Status retornado pelo ECF ICash: 90"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        b.emu.roteirizar("10", EmuladorECF::RespostaRoteiro::com(c.resposta));
        EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }), c.falha);
        EXPECT_EQ(b.ecf.ST1(), quint8(c.resposta.at(0)));
    }
}

TEST(VOZaECFICashProtocolo, EstadoPorST1)
{
    BancadaICash b;
    b.ativar();
    const struct {
        char st1;
        TVOZaECFEstado estado;
    } casos[] = {
        {'0', estLivre},      {'1', estVenda},         {'2', estVenda},       {'3', estPagamento},
        {'4', estPagamento},  {'5', estPagamento},     {'6', estNaoFiscal},   {'9', estNaoFiscal},
        {'A', estNaoFiscal},  {'B', estRelatorio},     {'C', estDesconhecido}, {'D', estBloqueada},
        {'E', estRequerZ},    {'F', estRelatorio},     {'G', estDesconhecido}, {'H', estLivre},
        {'\0', estDesconhecido}, {'Z', estDesconhecido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.st1));
        b.emu.roteirizar("10", EmuladorECF::RespostaRoteiro::com(QByteArray(1, c.st1) + ' '));
        EXPECT_EQ(b.ecf.GetEstado(), c.estado);
    }
}

TEST(VOZaECFICashProtocolo, Sinalizadores)
{
    BancadaICash b;
    b.ativar();
    EXPECT_FALSE(b.ecf.GetGavetaAberta());
    EXPECT_FALSE(b.ecf.GetPoucoPapel());
    EXPECT_FALSE(b.ecf.GetHorarioVerao());
    b.emu.identidade.gavetaAberta = true;
    b.emu.identidade.horarioVerao = true;
    b.emu.definirPapel(EmuladorECF::Papel::Pouco);
    EXPECT_TRUE(b.ecf.GetGavetaAberta());
    EXPECT_TRUE(b.ecf.GetPoucoPapel());
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
    // Each getter sends its own reading.
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"67082", "67082", "67082", "67082", "67082", "67082"}));
}

// --- what the line can do to a reply -------------------------------------------------------------

TEST(VOZaECFICashProtocolo, SilencioERespostaCortadaTerminamNoTempoLimite)
{
    BancadaICash b;
    b.ativar();
    const FalhaECF tempo{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora ICash não está respondendo")};

    b.emu.silenciar(1);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), tempo);
    ASSERT_FALSE(b.perguntas.empty());
    EXPECT_EQ(b.perguntas.back().mensagem, QStringLiteral("A impressora ICash não está repondendo."));
    EXPECT_EQ(b.perguntas.back().situacao, QStringLiteral("LerResposta"));

    // Cut after STX and the two bytes: logged as it came.
    b.emu.cortarApos(5);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumSerie(); }), tempo);
    EXPECT_TRUE(b.log().contains("RespostaComando: 0 [STX]67")) << b.log().toStdString();
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
}

TEST(VOZaECFICashProtocolo, LixoAntesEBytesAleatorios)
{
    BancadaICash b;
    b.ativar();
    // Garbage before the reply fails its check: NAK, and the reply sent again is taken.
    b.emu.lixoAntes("\x7F\x01xx");
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("IC0101000000000123"));
    EXPECT_EQ(b.emu.naksRecebidos(), 1);

    // Random bytes for a reply, or bytes after it: a clear error, never a value.
    QByteArray aleatorio(24, '\0');
    for (char& c : aleatorio)
        c = char(QRandomGenerator::global()->bounded(256));
    aleatorio[aleatorio.size() - 3] = '\x03';
    b.emu.roteirizar("67091", EmuladorECF::RespostaRoteiro::com(aleatorio));
    const FalhaECF f = falhaDe([&] { b.ecf.GetNumSerie(); });
    EXPECT_TRUE(f.classe.startsWith(QStringLiteral("EVOZaECF"))) << f;
    b.emu.extraApos("zz");
    const FalhaECF g = falhaDe([&] { b.ecf.GetNumSerie(); });
    EXPECT_EQ(g.classe, QStringLiteral("EVOZaECFTimeOut")) << g;
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
}

}  // namespace tst_icash_protocolo
