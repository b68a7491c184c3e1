// The Sweda link over a real pseudo-terminal: the frame byte for byte, the replies' completeness,
// every status and error reply to its exact text (the check list, paper low against paper out, the
// letter "B" that leaves a status digit out, a garbled reply), silence and a reply cut short on the
// machine's clock with TimeOut 1 s, the end-of-printing poll and its bounded wait, the detection of
// letter and generation, and the minimum print wait on the program's clock.
#include "PeerSweda.h"

#include <EmuladorSweda.h>

#include <Bytes.h>

#include <functional>

using namespace swedateste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::s;

namespace {

const FalhaECF nenhuma{};
const FalhaECF semPapel{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")};

// A reading "271" whose model letter stands at position 125.
QByteArray leitura271(char letra)
{
    return QByteArray(".+C0001") + QByteArray(117, '0') + letra + "}";
}
// A reading "27G" (or "27H") with the firmware at position 28.
QByteArray leituraVersao(char codigo, const QByteArray& versao)
{
    return QByteArray(".+C000") + codigo + QByteArray(20, '0') + versao + "}";
}

}  // namespace

TEST(QuadroSweda, EscPontoTextoChave)
{
    EXPECT_BYTES(TVOZaECFSweda::MontaQuadro("28"), QByteArray::fromHex("1B 2E 32 38 7D"));
    EXPECT_BYTES(TVOZaECFSweda::MontaQuadro("++"), QByteArray::fromHex("1B 2E 2B 2B 7D"));
    const struct {
        QByteArray texto, seguro;
    } casos[] = {
        {"BOLO {FATIA}", "BOLO {FATIA)"},
        {"A\tB\r\nC\x1B", "A B  C "},
        {"\xC7" "AF\xC9", "\xC7" "AF\xC9"},  // letters above 127 pass as they are
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(TVOZaECFSweda::TextoSeguro(c.texto), c.seguro);
}

TEST_F(FixtureSweda, RespostaCompletaNoFechoOuNosDoisUltimos)
{
    const struct {
        QByteArray recebido;
        bool completa;
    } casos[] = {
        {"}\r\n", true},  {"x}\r", true},   {"}\r", false},      {".+}", true},   {".+}x", true},
        {"}}", false},     {"}", false},       {".+0", false},  {".+}xy", false},
        {".-0012^ITEM}\r\n", true},
    };
    for (const auto& c : casos) {
        QByteArray r = c.recebido;
        QDateTime limite;
        EXPECT_EQ(ecf.VerificaFimLeitura(r, limite), c.completa) << testsupport::Dump(c.recebido);
    }
    // A refusal ends the wait for printing: nothing was printed.
    ecf.SetAguardaImpressao(true);
    QByteArray r = "  .-0001^X}";
    QDateTime limite;
    ecf.VerificaFimLeitura(r, limite);
    EXPECT_FALSE(ecf.AguardaImpressao());
}

TEST_F(FixtureSweda, CadaRespostaAteSeuTexto)
{
    ecf.geracao(swdC, 'C');
    const struct {
        char letra;
        QByteArray resposta;
        FalhaECF falha;
        int avisos;
    } casos[] = {
        {'C', ".+0000}", nenhuma, 0},
        {'C', "\r\n  .+0000}", nenhuma, 0},
        {'C', ".-P002}", erroSweda(QStringLiteral("Comando não foi enviado a Impressora.") + kVerifique), 0},
        {'C', ".-P006}", erroSweda(QStringLiteral("Não foi recebida a resposta da Impressora.") + kVerifique), 0},
        // the check list alone
        {'C', ".-P009}", erroSweda(kVerifique), 0},
        {'C', ".-P010}", erroSweda(QStringLiteral("Impressora fora de linha\r\n") + kVerifique), 0},
        // the letter "B" leaves the middle digit out
        {'B', ".-P010}", nenhuma, 0},
        {'B', ".-P100}", erroSweda(QStringLiteral("Impressora fora de linha\r\n") + kVerifique), 0},
        {'C', ".-P020}", erroSweda(QStringLiteral("Time-out de Transmissao\r\n") + kVerifique), 0},
        {'C', ".-P600}",
         erroSweda(QStringLiteral("Impressora não está pronta para aceitar novo comando\r\n") + kVerifique), 0},
        // paper: the tag of the last accepted reply ("0000") only warns; another tag is out of paper
        {'C', ".-P00500" "0000}", nenhuma, 1},
        {'C', ".-P00500" "0007}", semPapel, 0},
        {'C', ".-0012^ITEM}", erroSweda(QStringLiteral("^ITEM")), 0},
        {'C', ".-0012ITEM INVALIDO}", erroSweda(QStringLiteral("ITEM INVALIDO")), 0},
        // a refusal without its text is still one
        {'C', ".-0012}", erroSweda(QStringLiteral(".-0012}")), 0},
        // noise is no answer
        {'C', "OK}", erroSweda(QStringLiteral("Resposta inválida: OK}")), 0},
        {'C', "\x02+\x07.+}", erroSweda(QStringLiteral("Resposta inválida: +[7].+}")), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.resposta));
        ecf.geracao(swdC, c.letra);
        ecf.fsOldSeq = "0000";
        ecf.SetMsgPoucoPapel(0);
        poucoPapel = 0;
        peer.quando("99", c.resposta);
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("99"); }), c.falha);
        EXPECT_EQ(poucoPapel, c.avisos);
        EXPECT_BYTES(ecf.ComandoEnviado(), QByteArray("\x1B.99}"));
        EXPECT_FALSE(ecf.AguardandoResposta());
    }
    // The warning says what it is when no handler takes it.
    ecf.OnMsgPoucoPapel = nullptr;
    ecf.fsOldSeq = "0000";
    resp.esperar();
    peer.quando("99", ".-P005000000}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("99"); }), nenhuma);
    ASSERT_EQ(resp.mensagens().size(), 1);
    EXPECT_EQ(resp.mensagens().front().texto, QStringLiteral("Papel acabando"));
}

TEST_F(FixtureSweda, AceitaGuardaAEtiquetaERespostaVaziaEhTimeout)
{
    ecf.geracao(swdC, 'C');
    peer.quando("99", ".+ABCD}");
    ecf.EnviaComando("99");
    EXPECT_BYTES(ecf.fsOldSeq, QByteArray("ABCD"));
    QByteArray vazia;
    EXPECT_EQ(falhaDe([&] { ecf.TrataResposta(vazia, false); }), erroSweda(QStringLiteral("^TIMEOUT")));
    // The transfer blocks of a reading answer in their own form.
    peer.quando("++", "BLOCO}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("++"); }), nenhuma);
}

TEST_F(FixtureSweda, SilencioERespostaCortadaTerminamNoTimeoutEALinhaServe)
{
    ecf.geracao(swdC, 'C');
    const FalhaECF timeout{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Sweda não está respondendo")};
    // Silence, then a reply cut before its "}", then one with bytes after its "}".
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("98"); }), timeout);
    peer.cortarApos(5);
    peer.quando("97", ".+C000123}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("97"); }), timeout);
    EXPECT_TRUE(log().contains("RespostaComando: .+C00")) << log().toStdString();
    peer.extraApos("XYZ");
    peer.quando("96", ".+}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("96"); }), timeout);
    // The next command is answered as it should.
    peer.quando("95", ".+}");
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("95"); }), nenhuma);
    EXPECT_BYTES(ecf.RespostaComando(), QByteArray(".+}"));
}

TEST_F(FixtureSweda, FimDaImpressaoPeloPedidoDaGeracao)
{
    ecfteste::RelogioECF relogio;
    const struct {
        TVOZaECFSwedaVersao versao;
        QByteArray pedido;
        std::initializer_list<QByteArray> respostas;
        int pedidos;
    } casos[] = {
        // busy twice, then done
        {swdC, "23", {".-P006}", ".-P060}", ".-P000}"}, 3},
        // the first generation reads its counter "271": done when positions 14-17 are above 0
        {swdA, "271", {".+C0001000000000000}", ".+C0001000000001000}"}, 2},
    };
    for (const auto& c : casos) {
        ecf.geracao(c.versao, 'C');
        peer.limpar();
        peer.quando(c.pedido, c.respostas);
        peer.quando("17", ".+}");
        ecf.SetAguardaImpressao(true);
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("17"); }), nenhuma);
        EXPECT_EQ(peer.vezes(c.pedido), c.pedidos);
        EXPECT_FALSE(ecf.AguardaImpressao());
    }
}

TEST_F(FixtureSweda, OcupadaParaSempreNaoPrendeOCaixa)
{
    ecfteste::RelogioECF relogio;
    ecf.geracao(swdC, 'C');
    peer.quando("23", ".-P006}");
    peer.quando("17", ".+}");
    ecf.SetAguardaImpressao(true);
    const QDateTime inicio = plat::Agora();
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("17"); }),
              (FalhaECF{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Sweda não está respondendo")}));
    // Ten times the time-out of moves, then one more time-out: on the program's clock.
    const qint64 ms = inicio.msecsTo(plat::Agora());
    EXPECT_GE(ms, 10'000);
    EXPECT_LE(ms, 12'000);
    // The retry question, when asked for, is the one of a silent printer.
    ecf.SetRetentar(true);
    resp.responderProxima(false);
    ecf.SetAguardaImpressao(true);
    EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("17"); }).classe, QStringLiteral("EVOZaECFTimeOut"));
    ASSERT_FALSE(resp.mensagens().empty());
    EXPECT_TRUE(resp.mensagens().back().texto.startsWith(QStringLiteral("A impressora Sweda não está repondendo.")));
}

TEST_F(FixtureSweda, EsperaMinimaAntesDoPrimeiroPedido)
{
    ecfteste::RelogioECF relogio;
    const struct {
        TVOZaECFSwedaVersao versao;
        int timeOut;
        qint64 minimo;  // ms
    } casos[] = {
        {swdC, 60, 10'000},
        {swdC, 7, 1'000},
        {swdST, 60, 0},
    };
    for (const auto& c : casos) {
        ecf.geracao(c.versao, 'C');
        ecf.SetTimeOut(c.timeOut);
        peer.limpar();
        peer.quando("17", ".+}");
        ecf.SetAguardaImpressao(true);
        const QDateTime antes = plat::Agora();
        EXPECT_EQ(falhaDe([&] { ecf.EnviaComando("17"); }), nenhuma);
        const qint64 ms = antes.msecsTo(peer.quando("23"));
        EXPECT_GE(ms, c.minimo);
        EXPECT_LT(ms, c.minimo + 500);
    }
}

TEST_F(FixtureSweda, DeteccaoPelaLetraEPelaVersao)
{
    const struct {
        char letra;
        const char* firmware;  // nullptr: "27G" refused
        TVOZaECFSwedaVersao versao;
        bool arredonda, mfd;
        const char16_t* modelo;
        const char* numVersao;
    } casos[] = {
        {'A', "0.3", swdA, true, false, u"Sweda 7000-III (A)", "0.3"},
        {'A', nullptr, swdA, true, false, u"Sweda 7000-III (A)", "0.3"},
        {'A', "1.0", swdB, true, false, u"Sweda 7000-III (B)", "1.0"},
        {'C', "1.1", swdB, false, false, u"Sweda 7000-II / 9000-IIE (B)", "1.1"},
        {'C', "1.A", swdB, true, false, u"Sweda 7000-II / 9000-IIE (B)", "1.A"},
        {'E', "1.2", swdC, false, false, u"Sweda 7000-IEE / 9000-II (C)", "1.2"},
        {'F', "1.0", swdD, false, false, u"Sweda 9000-IIIE (D)", "1.0"},
        {'H', "1.0", swdST, false, true, u"Sweda ST100 (ST)", "01.00.05    "},
        {'J', "2.0", swdST, false, true, u"Sweda ST120 (ST)", "01.00.05    "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(1, c.letra) + " " + (c.firmware ? c.firmware : "-"));
        peer.limpar();
        peer.quando("271", leitura271(c.letra));
        peer.quando("27G", c.firmware ? leituraVersao('G', c.firmware) : QByteArray(".-0004^COMANDO}"));
        peer.quando("27H", leituraVersao('H', "01.00.05    "));
        ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);
        EXPECT_EQ(ecf.VersaoSweda(), c.versao);
        EXPECT_EQ(ecf.GetArredonda(), c.arredonda);
        EXPECT_EQ(ecf.MFD(), c.mfd);
        EXPECT_EQ(ecf.Termica(), c.mfd);
        EXPECT_EQ(s(ecf.ModeloStr()), s(QString::fromUtf16(c.modelo)));
        EXPECT_EQ(s(ecf.GetNumVersao()), c.numVersao);
        // Cached: asked again, nothing is sent.
        const size_t enviados = peer.comandos().size();
        ecf.VersaoSweda();
        EXPECT_EQ(peer.comandos().size(), enviados);
        ecf.Desativar();
    }
}

TEST_F(FixtureSweda, DeteccaoQueFalhaDesativaEPortaQueNaoEhSerial)
{
    // A "271" without the model letter's reading, twice.
    peer.quando("271", ".+C0002}");
    peer.quando("27G", leituraVersao('G', "1.2"));
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora Sweda")}));
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(peer.vezes("271"), 2);

    // A printer that does not answer at all: the time-out, and inactive.
    peer.esquecer("271");
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }).classe, QStringLiteral("EVOZaECFTimeOut"));
    EXPECT_FALSE(ecf.Ativo());

    peer.limpar();
    peer.limparRecebido();
    dono.device()->SetPorta(tmp.filePath(QStringLiteral("saida.txt")));
    EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("A impressora: Sweda requer\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_TRUE(peer.recebido().isEmpty());
}

// --- the link on the emulated printer ----------------------------------------------------------------

namespace {

// The driver on the emulated third-generation printer, detected by its own activation.
class LinhaSweda : public ::testing::Test {
protected:
    LinhaSweda() : emu(16, tmp.filePath(QStringLiteral("sweda.estado")), 'E', "1.2"), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
        ecf.SetArqLOG(tmp.filePath(QStringLiteral("ecf.log")));
    }
    QByteArray log() const
    {
        QFile f(tmp.filePath(QStringLiteral("ecf.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    ecfteste::EstadoFiscalEmulado fita() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(tmp.filePath(QStringLiteral("sweda.estado")));
        return e;
    }
    void vender(int n)
    {
        ecf.VendeItem(QString::number(n), QStringLiteral("ITEM"), QStringLiteral("T01"), plat::Decimal(1),
                      plat::Decimal(2), plat::Decimal(), QString(), QStringLiteral("%"), QStringLiteral("D"), 0);
    }

    QTemporaryDir tmp;
    testsupport::RespondedorTeste resp;
    ecfteste::EmuladorSweda emu;
    ecfteste::DonoECFTeste dono;
    SwedaTeste ecf;
};

}  // namespace

TEST_F(LinhaSweda, RuidoEFaltasDaRespostaTerminamNumErroClaroENadaSeDuplica)
{
    emu.estado().aliquotas[1] = {plat::Decimal(18), false};
    ecf.Ativar();
    EXPECT_EQ(ecf.VersaoSweda(), swdC);
    EXPECT_EQ(s(ecf.ModeloStr()), "Sweda 7000-IEE / 9000-II (C)");
    ecf.AbreCupom();
    const QString modelo = QStringLiteral("Sweda 7000-IEE / 9000-II (C)");
    const FalhaECF timeout{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora %1 não está respondendo").arg(modelo)};
    const FalhaECF invalida = erroSweda(QStringLiteral("Resposta inválida: "), modelo);
    using R = ecfteste::EmuladorECF::RespostaRoteiro;
    const struct {
        std::function<void()> falha;
        FalhaECF erro;  // for a garbled reply the text's beginning, the reply after it
        QString resposta;
        bool vendido;  // the printer took the item before its reply went wrong
        bool item = true;  // else a status reading
    } casos[] = {
        // random bytes instead of the reply (the control byte in front dropped, as before any reply)
        {[&] { emu.roteirizar("01", R::com("\x13\xA7qz}")); }, invalida, QStringLiteral("[167]qz}"), false},
        // garbage before the printer's own reply
        {[&] { emu.lixoAntes("#%"); }, invalida, QStringLiteral("#%.+"), true},
        // a byte of the reply changed
        {[&] { emu.trocarByte(1, '*'); }, invalida, QStringLiteral(".*"), true},
        // bytes after the reply's "}", a reply cut short, silence: on the status reading, whose
        // time-out is TimeOut's
        {[&] { emu.extraApos("ZZ"); }, timeout, QString(), false, false},
        {[&] { emu.cortarApos(4); }, timeout, QString(), false, false},
        {[&] { emu.silenciar(); }, timeout, QString(), false, false},
    };
    int itens = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro.mensagem.toStdString());
        c.falha();
        emu.limparComandos();
        const FalhaECF f = falhaDe([&] {
            if (c.item)
                vender(itens + 1);
            else
                ecf.GetEstado();
        });
        EXPECT_EQ(f.classe, c.erro.classe);
        EXPECT_TRUE(f.mensagem.startsWith(c.erro.mensagem + c.resposta)) << f;
        if (c.vendido)
            ++itens;
        // Sent once, never again on its own; the printer's memory holds each item once.
        const QList<QByteArray> comandos = emu.comandos();
        EXPECT_EQ(std::count_if(comandos.begin(), comandos.end(), [](const QByteArray& x) { return x.startsWith("01"); }),
                  c.item ? 1 : 0);
        EXPECT_EQ(emu.cupom().itens.size(), itens);
        EXPECT_FALSE(ecf.AguardandoResposta());
        // The next command is answered as it should.
        EXPECT_EQ(ecf.GetEstado(), estVenda);
    }
    // Nothing was closed on the way: the receipt is still open, at its opening COO.
    EXPECT_TRUE(emu.cupom().aberto);
    EXPECT_EQ(fita().COO, 1);
    EXPECT_TRUE(log().contains("RespostaComando: .+0")) << log().toStdString();
    // The line without modem control is said once.
    EXPECT_EQ(log().count("DTR sem controle"), 1);

    // Paper running low: the item is sold and one warning shows within MsgPoucoPapel; paper out:
    // the printer takes nothing and the out-of-paper error is raised.
    int avisos = 0;
    ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    ecf.SetMsgPoucoPapel(30);
    emu.definirPapel(ecfteste::EmuladorECF::Papel::Pouco);
    EXPECT_EQ(falhaDe([&] { vender(++itens); }), FalhaECF{});
    EXPECT_EQ(falhaDe([&] { vender(++itens); }), FalhaECF{});
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(emu.cupom().itens.size(), itens);
    emu.definirPapel(ecfteste::EmuladorECF::Papel::Acabou);
    EXPECT_EQ(falhaDe([&] { vender(itens + 1); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}));
    EXPECT_EQ(emu.cupom().itens.size(), itens);
}
