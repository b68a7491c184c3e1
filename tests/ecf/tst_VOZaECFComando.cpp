// One command through the driver base, on the tests' plain-frame driver and its emulated printer over
// a real pseudo-terminal: the frame on the wire, the reading's moving deadline, the retry questions,
// the busy guard, the log, the waiting window's rule, the paper warnings, the line settings, and
// replies that arrive garbled, cut or padded. The frames below are written from the protocol's
// table (STX, length, data, sum of the data). Silence is waited on the machine's clock with a
// time-out of 1 second; the rest runs at once.
#include "DonoECFTeste.h"
#include "DriverQuadroTeste.h"
#include "EmuladorQuadroTeste.h"
#include "FalhaECF.h"
#include "RespondedorTeste.h"
#include "TelasECFGravadas.h"

#include <Bytes.h>
#include <VOZaDevice.h>
#include <VOZaSerial.h>

#include <Relogio.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorQuadroTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::s;
using ecfteste::TelasECFGravadas;
using quadroteste::TVOZaECFQuadroTeste;

namespace {

// The frames of the protocol, as the printer's table gives them.
const QByteArray pedidoC("\x02\x01" "C" "\x43", 4);
const QByteArray respostaC0("\x02\x07" "A000000" "\x61", 10);

// Builds the failure expected when the driver gives up or the printer refuses: the class name and
// the exact message. The text passes through fromUtf8 because the messages carry accents, and
// FalhaECF is compared with both parts at once.
FalhaECF semResposta(const char* texto)
{
    return {QStringLiteral("EVOZaECFSemResposta"), QString::fromUtf8(texto)};
}

// The one failure shared by the tests in which a frame stays incomplete past its deadline, whether
// the printer was silent, cut the reply short or lost a byte of it.
const FalhaECF naoResponde{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora QuadroTeste não está respondendo")};

// An emulated printer and the driver that talks to it through a small owner.
struct Bancada {
    // Leaves the driver inactive, so that a test can still set the log file, the printer's date or
    // the line before it calls Ativar.
    explicit Bancada(int com = 7, const QString& arquivoEstado = QString())
        : emu(com, arquivoEstado), dono(emu.porta()), ecf(&dono)
    {
        // The owner needs the driver and the driver is built with the owner, so this half of the
        // link can only be made once both exist.
        dono.driver = &ecf;
        ecf.SetTimeOut(1);
    }
    // The order of these three members matters: the owner takes its port name from the emulator
    // and the driver takes the owner's address. Destruction runs backwards, so the driver goes
    // first, while its port and printer still exist.
    EmuladorQuadroTeste emu;
    DonoECFTeste dono;
    TVOZaECFQuadroTeste ecf;
};

// A clock set by the test that stands still while the reading really waits its slices.
class RelogioParado : public plat::RelogioManual {
public:
    using plat::RelogioManual::RelogioManual;
    // Sleeps for real but leaves the set time untouched, so bytes from the emulator have time to
    // arrive while time stamps and intervals stay exact. A negative wait is raised to 0, since the
    // cast to unsigned would turn it into an enormous sleep.
    void esperar(int milissegundos) override { QThread::msleep(static_cast<unsigned long>(qMax(0, milissegundos))); }
};

// Installs a clock for one scope and takes it out again at the end, also when an ASSERT returns
// early. Declare it after the clock it points to: it is then destroyed first, and the program is
// not left holding a dead clock.
class Relogio {
public:
    explicit Relogio(plat::IRelogio* r) { plat::DefinirRelogio(r); }
    ~Relogio() { plat::DefinirRelogio(nullptr); }
};

class ComandoECF : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The log name is set before Ativar because activation writes its own block to the log.
        b.ecf.SetArqLOG(arquivoLog());
        b.ecf.Ativar();
    }
    QString arquivoLog() const { return tmp.filePath(QStringLiteral("ecf.log")); }
    // Reads the file afresh at each call, so it shows what has been written up to that moment. A
    // log that can't be opened gives an empty array, which makes the searches for a line fail.
    QByteArray log() const
    {
        QFile f(arquivoLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every command of the driver's protocol answered as the printer does, after a failure too.
    void portaAindaServe()
    {
        EXPECT_FALSE(b.ecf.AguardandoResposta());
        // Counts from the present number of frames, so it works after any number of earlier
        // commands. A difference of exactly 1 shows the command was sent once, without a repeat.
        // The expected 000000 holds only for tests that leave COO at zero.
        const int antes = b.emu.quadros();
        EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
        EXPECT_EQ(b.emu.quadros(), antes + 1);
    }

    // Declared before the bench so that it is destroyed after it: the driver's log file lives in
    // this directory, and the driver must be gone before the directory is removed.
    QTemporaryDir tmp;
    testsupport::RespondedorTeste resp;
    Bancada b;
};

TEST_F(ComandoECF, UmComandoNoFioESuaResposta)
{
    b.emu.estado().COO = 123;
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000123");
    EXPECT_BYTES(b.emu.recebido(), pedidoC);
    EXPECT_BYTES(b.ecf.ComandoEnviado(), pedidoC);
    // The sum is the low byte of the data's total: 'A' is 65, the digits 000123 add 294, and 359
    // is 0x167, so 0x67 goes on the wire. The literal is split before the A because A is a
    // hexadecimal digit and would be taken into the \x07 escape.
    EXPECT_BYTES(b.ecf.RespostaComando(), QByteArray("\x02\x07" "A000123" "\x67", 10));
    EXPECT_FALSE(b.ecf.AguardandoResposta());
    EXPECT_TRUE(b.ecf.ComandoLOG().isEmpty());
    // the line as the driver set it, read back on the printer's side
    const ecfteste::LinhaSerial l = b.emu.linha();
    EXPECT_EQ(l.baud, 19200);
    EXPECT_EQ(l.paradas, 1);
    EXPECT_FALSE(l.rtsCts);
    EXPECT_FALSE(l.xonXoff);
    // The settings are changed with the port already open and must reach the line at once, without
    // a new Ativar.
    b.dono.device()->SetBaud(4800);
    b.dono.device()->SetStop(s2);
    b.dono.device()->SetHandShake(hsRTS_CTS);
    b.dono.device()->LinhasModemAtivas = true;
    EXPECT_EQ(b.emu.linha().baud, 4800);
    EXPECT_EQ(b.emu.linha().paradas, 2);
    EXPECT_TRUE(b.emu.linha().rtsCts);
    // With RTS/CTS chosen, a command passes only because LinhasModemAtivas was turned on above.
    // The same handshake without it is the off-line case tested further down.
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000123");
}

TEST_F(ComandoECF, RespostaLentaMasContinuaNaoEsgotaOTempo)
{
    // two bytes a second with a time-out of one: the deadline follows the last byte received
    b.emu.aoComando = [](const QByteArray&) { return std::optional<QByteArray>("A"); };
    // The reply has 4 bytes, so at half a second each the last one comes about 1.5 s after the
    // first could have. A deadline fixed at the start of the reading would expire at 1 s with the
    // frame incomplete.
    b.emu.taxa(2);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(b.ecf.EnviaComando("C").isEmpty());
    // The bound sits a little under 1500 ms to allow for timer rounding, yet well over the 1 s
    // time-out, which proves that the deadline moved.
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_BYTES(b.ecf.RespostaComando(), QByteArray("\x02\x01" "A" "\x41", 4));
}

TEST_F(ComandoECF, SilencioSemRetentarEsgotaOTempoComARespostaParcialNoLog)
{
    b.ecf.SetRetentar(false);
    // Five of the ten bytes get through: STX, the length 7 and A00. The length is already known,
    // so the reading waits for the rest until the time runs out.
    b.emu.cortarApos(5);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), naoResponde);
    // The bytes received before the failure stay available to the caller and are not discarded
    // with the error.
    EXPECT_BYTES(b.ecf.RespostaComando(), QByteArray("\x02\x07" "A00", 5));
    const QByteArray l = log();
    EXPECT_TRUE(l.contains(" RespostaComando: [STX][7]A00\r\n")) << l.toStdString();
    EXPECT_TRUE(l.contains("    RX <- [STX][7]A00\r\n"));
    EXPECT_TRUE(l.contains("\r\n----------------- ERRO -----------------\r\nImpressora QuadroTeste não está respondendo\r\n"));
    portaAindaServe();
}

TEST_F(ComandoECF, RetentarComSimContinuaALeituraSemReenviar)
{
    // The pause of 1.5 s outlasts the time-out of 1 s, so the question comes up in the middle of
    // the frame. After the yes, the two bytes already read must be kept, as the printer sends only
    // the remaining eight.
    b.emu.pausarApos(2, 1500);
    resp.responderProxima(true);
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("A impressora QuadroTeste não está repondendo.\r\n\r\nDeseja tentar novamente ?")});
    EXPECT_EQ(resp.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_TRUE(resp.mensagens().at(0).pergunta);
    // One frame in total: answering yes extends the reading and does not send the command again,
    // which on a fiscal printer could repeat an operation.
    EXPECT_EQ(b.emu.quadros(), 1);
    EXPECT_BYTES(b.emu.recebido(), pedidoC);
}

TEST_F(ComandoECF, SilencioComRetentarENaoTerminaNoTempoEsgotado)
{
    // Two commands go unanswered, one for each half of the test: first the box is asked, then the
    // event.
    b.emu.silenciar(2);
    resp.responderProxima(false);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), naoResponde);
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("A impressora QuadroTeste não está repondendo.\r\n\r\nDeseja tentar novamente ?")});
    // the event answers in place of the box
    QStringList situacoes;
    // The handler receives the bare message, without the question that the box adds, and the name
    // of the step that failed. Leaving r false counts as a no.
    b.ecf.OnMsgRetentar = [&](const QString& m, const QString& situacao, bool& r) {
        situacoes << situacao + QLatin1Char('|') + m;
        r = false;
    };
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), naoResponde);
    EXPECT_EQ(situacoes, QStringList{QStringLiteral("LerResposta|A impressora QuadroTeste não está repondendo.")});
    // Still the single message of the first half: with a handler in place the box is not shown.
    EXPECT_EQ(resp.mensagens().size(), 1);
}

TEST_F(ComandoECF, ImpressoraForaDeLinhaOuTerminalFechado)
{
    // CTS never rises on a line without modem lines: on the test clock the wait passes at once
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    const Relogio instalado(&relogio);
    // This handshake stays on for both cases. In the first it is what stops the command; in the
    // second the modem lines are raised, so the check for the line passes and the failure moves on
    // to the sending.
    b.dono.device()->SetHandShake(hsRTS_CTS);
    const struct {
        const char* situacao;
        const char* pergunta;
        FalhaECF falha;
        std::function<void()> preparar;
    } casos[] = {
        {"VerEmLinha", "A impressora QuadroTeste não está pronta.", semResposta("Impressora QuadroTeste não está em linha"),
         [] {}},
        {"TransmitirComando", "Comandos não estão sendo enviados para Impressora QuadroTeste ",
         semResposta("Erro ao enviar comandos para a Impressora QuadroTeste "),
         [&] {
             b.dono.device()->LinhasModemAtivas = true;
             b.emu.fecharLinha();
         }},
    };
    // The cases must run in this order, since the second one's preparation closes the line for
    // good.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.situacao);
        c.preparar();
        resp.limpar();
        // A yes followed by a no: the first makes the driver try the same step again and ask once
        // more, the second ends it. That is why the same question is expected twice.
        resp.responderProxima(true);
        resp.responderProxima(false);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), c.falha);
        const QString pergunta = QString::fromUtf8(c.pergunta) + QStringLiteral("\r\n\r\nDeseja tentar novamente ?");
        EXPECT_EQ(resp.textos(), (QStringList{pergunta, pergunta}));
        EXPECT_FALSE(b.ecf.AguardandoResposta());
        // without retrying nothing is asked; the event names the situation
        b.ecf.SetRetentar(false);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), c.falha);
        QString situacao;
        b.ecf.OnMsgRetentar = [&](const QString&, const QString& sit, bool& r) {
            situacao = sit;
            r = false;
        };
        b.ecf.SetRetentar(true);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), c.falha);
        EXPECT_EQ(s(situacao), c.situacao);
        // The handler refers to a variable of this round of the loop, so it must be removed before
        // the round ends. It would also keep the next case from reaching the box.
        b.ecf.OnMsgRetentar = nullptr;
        // The two questions belong to the first attempt alone. Neither the attempt without
        // retrying nor the one answered by the event adds to them.
        EXPECT_EQ(resp.mensagens().size(), 2);
        EXPECT_TRUE(b.emu.recebido().isEmpty());
    }
}

TEST_F(ComandoECF, ComandoDuranteAEsperaEOcupadoENaoVaiAoFio)
{
    // The printer holds back the whole reply for 400 ms, so the timer at 100 ms falls inside the
    // wait, and the reply still comes before the time-out of 1 s.
    b.emu.pausarApos(0, 400);
    QList<bool> mudancas;
    b.ecf.OnAguardandoRespostaChange = [&](TVOZaECFClass* quem) { mudancas << quem->AguardandoResposta(); };
    // a timer of the program, delivered while the driver waits, starts another command
    FalhaECF segunda{QStringLiteral("nenhuma"), {}};
    QTimer::singleShot(100, [&] { segunda = falhaDe([&] { b.ecf.AbreCupom(); }); });
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    // The starting value "nenhuma" would remain if the timer had not fired during the wait, so
    // this comparison also proves that the second command really was attempted.
    EXPECT_EQ(segunda, (FalhaECF{QStringLiteral("EVOZaECFOcupado"),
                                 QStringLiteral("Componente VOZaECF ocupado\r\nAguardando resposta do comando anterior")}));
    // Only the first command changes the state. A refused command must not clear the flag on its
    // way out, or a third one could enter while the reply is still awaited.
    EXPECT_EQ(mudancas, (QList<bool>{true, false}));
    EXPECT_EQ(b.emu.quadros(), 1);
    EXPECT_BYTES(b.emu.recebido(), pedidoC);
    const QByteArray l = log();
    // The name of the refused command is logged along with its error, although its frame is not
    // sent.
    EXPECT_TRUE(l.contains(" AbreCupom\r\n"));
    EXPECT_TRUE(l.contains("----------------- ERRO -----------------\r\nComponente VOZaECF ocupado\r\nAguardando resposta"));
    EXPECT_TRUE(l.contains("    RX <- [STX][7]A000000a\r\n"));
}

TEST_F(ComandoECF, OLogLinhaALinha)
{
    // SetUp has already activated the driver under the machine's clock. That log is thrown away
    // and the driver activated again on the fixed clock, so that the whole file can be compared
    // byte by byte.
    b.ecf.Desativar();
    QFile::remove(arquivoLog());
    RelogioParado relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 11, 12, 345)));
    const Relogio instalado(&relogio);
    b.ecf.Ativar();
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    // Bytes that can't be printed are logged by name or, where they have no name in the log, by
    // decimal number: 0x11 comes out as [WAK] and 0x04 as [4].
    b.ecf.SetComandoLOG(QByteArray("Linha\x11\x04", 7));
    EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando("Q"); }),
              semResposta("Erro retornado pela Impressora: QuadroTeste\r\nCOMANDO DESCONHECIDO"));
    const QByteArray h = "-- 20/12 10:11:12:345 ";
    const QByteArray traco80(80, '-');
    // The log names bytes by value, whatever their role in the frame. A length of 1 shows as
    // [SOH], and the refusal's 21 data bytes show as [NAK]. A one-byte command is its own sum,
    // hence CC and QQ. The refusal's data add up to 1486, whose low byte is 206.
    const QByteArray esperado =
        h + "\r\n" + traco80 + "\r\nATIVAR - 20/12/26 10:11:12:345 - Modelo: QuadroTeste - Porta: COM7 - TimeOut: 1\r\n"
        "         Device: BAUD=19200\r\n" + traco80 + "\r\n\r\n" +
        h + "GetNumCupom\r\n" +
        h + "                TX -> [STX][SOH]CC\r\n" +
        h + "    RX <- [STX][7]A000000a\r\n" +
        h + "Linha[WAK][4]\r\n" +
        h + "                TX -> [STX][SOH]QQ\r\n" +
        h + "    RX <- [STX][NAK]ECOMANDO DESCONHECIDO[206]\r\n" +
        h + "\r\n----------------- ERRO -----------------\r\nErro retornado pela Impressora: QuadroTeste\r\n"
        "COMANDO DESCONHECIDO\r\n" + QByteArray(40, '-') + "\r\n\r\n";
    EXPECT_EQ(log().toStdString(), esperado.toStdString());
    // it holds what was sent and received: readable by its owner only
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivoLog()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // a handler that takes the lines leaves the file alone
    QStringList linhas;
    // The handler gets the line without the time stamp, and setting tratado to true is what keeps
    // it out of the file.
    b.ecf.OnGravarLog = [&](const QString& linha, bool& tratado) {
        linhas << linha;
        tratado = true;
    };
    b.ecf.GetNumCupom();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("GetNumCupom"), QStringLiteral("                TX -> [STX][SOH]CC"),
                                   QStringLiteral("    RX <- [STX][7]A000000a")}));
    EXPECT_EQ(log().toStdString(), esperado.toStdString());
    // without a file name nothing is written anywhere
    b.ecf.OnGravarLog = nullptr;
    b.ecf.SetArqLOG(QString());
    b.ecf.GetNumCupom();
    EXPECT_EQ(log().toStdString(), esperado.toStdString());
    // Checks the directory as well, since an empty name could otherwise have led to a file under
    // some default name.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("ecf.log")});
}

TEST_F(ComandoECF, LinhasDoModemSemControleSaoRegistradasEIgnoradas)
{
    // The line has no modem signals here, so handling DTR and RTS fails. The command must go
    // through all the same, with each of the two signals noted twice in the log.
    b.ecf.LinhasAoEnviar = true;
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    const QByteArray l = log();
    for (const char* linha : {" DTR sem controle em COM7: ", " RTS sem controle em COM7: "})
        EXPECT_EQ(l.count(linha), 2) << linha;
}

TEST_F(ComandoECF, PrazosDoComandoVoltamDepoisTambemNaFalha)
{
    QList<QPair<int, int>> durante;
    b.ecf.OnAguardandoRespostaChange = [&](TVOZaECFClass* e) {
        // The deadlines are sampled when the wait begins, the only moment at which the command's
        // own values are visible from outside. The call at the end of the wait is skipped.
        if (e->AguardandoResposta())
            durante << qMakePair(e->TimeOut(), e->TempoInicioMsg());
    };
    // The printer refuses Q, so this also covers putting the old values back when the command ends
    // in an exception.
    EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando("Q", 4, 6); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(b.ecf.TimeOut(), 1);
    EXPECT_EQ(b.ecf.TempoInicioMsg(), 3);
    b.ecf.SetTimeOut(5);
    EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando("Q", 2); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(b.ecf.TimeOut(), 5);
    b.ecf.EnviaComando("C", 2, 1);
    EXPECT_EQ(b.ecf.TimeOut(), 5);
    EXPECT_EQ(b.ecf.TempoInicioMsg(), 3);
    // A command can lengthen the deadlines but not shorten them. Asking for 4 and 6 over 1 and 3
    // gives 4 and 6; asking for 2, or for 2 and 1, over 5 and 3 leaves 5 and 3.
    EXPECT_EQ(durante, (QList<QPair<int, int>>{{4, 6}, {5, 3}, {5, 3}}));
}

TEST_F(ComandoECF, QuandoALeituraEsperaSobAJanela)
{
    TelasECFGravadas telas;
    const struct {
        const char* caso;
        // The window opens if the driver controls it, the main window is visible, a message or
        // blocking is wanted, and either printing is awaited or the time-out exceeds the message
        // delay by 2 s or more. So 4 against 2 opens it and 4 against 3 does not. It is modal
        // exactly when blocking is on.
        bool exibe, bloqueia, aguardaImpressao, controla, principal;
        // A prazoComando of 0 means the command is sent without a time-out of its own. The case
        // with 10 s opens the window because the margin is measured on the command's deadline, 10
        // against 3, and not on the driver's 3.
        int timeOut, inicioMsg, prazoComando;
        bool janela, modal;
    } casos[] = {
        {"os padrões", true, true, false, true, true, 3, 3, 0, false, false},
        {"o prazo do comando de 10 s", true, true, false, true, true, 3, 3, 10, true, true},
        {"2 s de folga", true, true, false, true, true, 4, 2, 0, true, true},
        {"1 s de folga", true, true, false, true, true, 4, 3, 0, false, false},
        {"a impressão aguardada", true, true, true, true, true, 3, 3, 0, true, true},
        {"sem bloquear", true, false, false, true, true, 5, 3, 0, true, false},
        {"só bloquear", false, true, false, true, true, 5, 3, 0, true, true},
        {"nem mensagem nem bloqueio", false, false, false, true, true, 5, 3, 0, false, false},
        {"a janela não controlada", true, true, false, false, true, 5, 3, 0, false, false},
        {"sem janela principal", true, true, false, true, false, 5, 3, 0, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        telas.janelas.clear();
        telas.principalVisivel = c.principal;
        b.ecf.SetExibeMensagem(c.exibe);
        b.ecf.SetBloqueiaMouseTeclado(c.bloqueia);
        b.ecf.SetFormMsgControla(c.controla);
        b.ecf.SetTimeOut(c.timeOut);
        b.ecf.SetTempoInicioMsg(c.inicioMsg);
        b.ecf.SetAguardaImpressao(c.aguardaImpressao);
        if (c.prazoComando)
            b.ecf.EnviaComando("C", c.prazoComando);
        else
            b.ecf.EnviaComando("C");
        // An ASSERT and not an EXPECT, because the lines below index the first window and must not
        // run on an empty list.
        ASSERT_EQ(telas.janelas.size(), c.janela ? 1u : 0u);
        if (c.janela) {
            EXPECT_EQ(telas.janelas[0].modal, c.modal);
            EXPECT_TRUE(telas.janelas[0].fechada);
            EXPECT_EQ(b.ecf.FormMsgEstado(), fmsConcluido);
        }
        // The request to wait for printing lasts for one command. Were it to remain set, the next
        // cases of the table would open the window for the wrong reason.
        EXPECT_FALSE(b.ecf.AguardaImpressao());
    }
}

TEST_F(ComandoECF, PrimeiraMensagemDaJanelaDepoisDoTempoInicioMsg)
{
    TelasECFGravadas telas;
    QStringList aoEvento;
    b.ecf.OnMsgAguarde = [&](const QString& m) { aoEvento << m; };
    // TempoInicioMsg 2, not 1: with 1 the first round that paints can fall on the very millisecond
    // the delay ends, where 3 whole seconds are left of 4 and the rule calls the printer working.
    b.ecf.SetTimeOut(4);
    b.ecf.SetTempoInicioMsg(2);
    // The reply starts 0.3 s after the delay of 2 s, which leaves the window time to show a first
    // message, and well before the deadline of 4 s.
    b.emu.pausarApos(0, 2300);
    // Taken before the command starts, so the time measured to the first message can't come out
    // shorter than the delay itself.
    const QDateTime inicio = plat::Agora();
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    ASSERT_EQ(telas.janelas.size(), 1u);
    const TelasECFGravadas::Janela& j = telas.janelas[0];
    ASSERT_FALSE(j.textos.isEmpty());
    EXPECT_GE(inicio.msecsTo(j.quando.front()), 2000);
    // the whole seconds left of the deadline: 2 on the millisecond the delay ends, 1 after it
    EXPECT_TRUE(j.textos.front() == QStringLiteral("Aguardando a resposta da Impressora: 1 segundos") ||
                j.textos.front() == QStringLiteral("Aguardando a resposta da Impressora: 2 segundos"))
        << s(j.textos.front());
    // once the reply arrives the deadline has just moved: the printer is working
    EXPECT_EQ(s(j.textos.back()), "Impressora está trabalhando");
    // the event sees every message, and an empty one when the reading and when the window end
    EXPECT_EQ(aoEvento, (j.textos + QStringList{QString(), QString()}));
}

TEST_F(ComandoECF, AvisoDePoucoPapelNoIntervalo)
{
    RelogioParado relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    const Relogio instalado(&relogio);
    auto comPoucoPapel = [&] {
        // The status counts for the next reply only, so it is set again before each command.
        b.emu.proximoStatus('P');
        b.ecf.GetNumCupom();
    };
    const struct {
        int intervalo;
        QList<int> segundos;  // of each report, from the first
        // With 30 s, the reports at 0 and 31 warn, while those at 10 and 29 fall within the
        // interval of the first warning and stay quiet. An interval of 0 warns at each report, and
        // -1 turns the warning off.
        int avisos;
    } casos[] = {{30, {0, 10, 29, 31}, 2}, {0, {0, 0, 0}, 3}, {-1, {0, 100}, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.intervalo);
        resp.limpar();
        resp.esperar(c.avisos);
        b.ecf.SetMsgPoucoPapel(c.intervalo);
        // An hour is let pass between cases, so that the last warning of one case can't silence
        // the first report of the next.
        relogio.avancar(3600 * 1000);
        const QDateTime primeiro = relogio.agora();
        for (int seg : c.segundos) {
            relogio.definir(primeiro.addSecs(seg));
            comPoucoPapel();
        }
        EXPECT_EQ(resp.mensagens().size(), c.avisos);
        for (const plat::Mensagem& m : resp.mensagens()) {
            EXPECT_EQ(s(m.texto), "Detectado pouco papel");
            EXPECT_EQ(m.icone, plat::Icone::Erro);
            EXPECT_FALSE(m.pergunta);
        }
    }
    // the event takes the warning instead of the box
    int avisos = 0;
    b.ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    b.ecf.SetMsgPoucoPapel(0);
    comPoucoPapel();
    EXPECT_EQ(avisos, 1);
}

TEST_F(ComandoECF, SemPapelIgnoradoSoNumComando)
{
    const FalhaECF semPapel{QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")};
    b.emu.proximoStatus('S');
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), semPapel);
    // The permission covers a single command. It is used up by the next one, and the third report
    // of missing paper below raises the error again.
    b.ecf.SetIgnorarErroSemPapel(true);
    b.emu.proximoStatus('S');
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    EXPECT_FALSE(b.ecf.IgnorarErroSemPapel());
    b.emu.proximoStatus('S');
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), semPapel);
    // cleared also when the command fails
    b.ecf.SetIgnorarErroSemPapel(true);
    EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando("Q"); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_FALSE(b.ecf.IgnorarErroSemPapel());
    int eventos = 0;
    // With a handler the missing paper raises no exception: the event is called once and the
    // command still returns its value.
    b.ecf.OnErrorSemPapel = [&](TVOZaECFClass*) { ++eventos; };
    b.emu.proximoStatus('S');
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    EXPECT_EQ(eventos, 1);
}

TEST_F(ComandoECF, RespostasMalformadasTerminamNoErroEAPortaContinua)
{
    // Without this the two cases that end in silence would stop to ask whether to try again.
    b.ecf.SetRetentar(false);
    auto invalida = [](const char* motivo) {
        return QStringLiteral("Resposta inválida da Impressora QuadroTeste: ") + QString::fromUtf8(motivo);
    };
    // A fault seen in the bytes themselves gives an invalid reply at once; a frame that is too
    // short can only end by time-out. When byte 4 is lost, the sum 'a' is taken for the seventh
    // data byte and the reading waits for a sum that does not come, so the result is not a wrong
    // sum.
    const struct {
        const char* caso;
        std::function<void()> falha;
        FalhaECF esperada;
        QByteArray registrado;  // the reply as the log shows it
    } casos[] = {
        {"lixo antes", [&] { b.emu.lixoAntes(QByteArray("\xFF\x00", 2)); },
         {QStringLiteral("EVOZaECFSemResposta"), invalida("bytes antes do início")}, "[255][NUL][STX][7]A000000a"},
        {"soma trocada", [&] { b.emu.trocarByte(9, 'b'); },
         {QStringLiteral("EVOZaECFSemResposta"), invalida("soma errada")}, "[STX][7]A000000b"},
        {"bytes depois", [&] { b.emu.extraApos("XY"); },
         {QStringLiteral("EVOZaECFSemResposta"), invalida("bytes depois do fim")}, "[STX][7]A000000aXY"},
        {"cortada", [&] { b.emu.cortarApos(5); }, naoResponde, "[STX][7]A00"},
        {"um byte perdido", [&] { b.emu.omitirByte(4); }, naoResponde, "[STX][7]A00000a"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.falha();
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), c.esperada);
        EXPECT_TRUE(log().contains("    RX <- " + c.registrado + "\r\n")) << log().toStdString();
        // The next command must read a whole new reply. Anything left over from the bad one, such
        // as the XY after the end, would be found before its STX and spoil it.
        portaAindaServe();
    }
}

TEST_F(ComandoECF, ControleDePortaAbreEFechaACadaComando)
{
    b.ecf.SetControlePorta(true);
    // The port is closed by hand to give the driver the state it should find between commands when
    // it controls the port itself.
    b.dono.device()->Desativar();
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
    EXPECT_FALSE(b.dono.device()->Ativo());
    const QByteArray l = log();
    EXPECT_TRUE(l.contains(" GetNumCupom\r\n"));
    // The order in the log is the order of the work: the port opens before the command is logged
    // and closes only after its reply has been read.
    EXPECT_LT(l.indexOf("   Ativando a porta: COM7\r\n"), l.indexOf(" GetNumCupom\r\n"));
    EXPECT_GT(l.indexOf("   Desativando a porta: COM7\r\n"), l.indexOf("    RX <- "));
    // closed again however the command ends: a refusal, or a printer off line
    EXPECT_EQ(falhaDe([&] { b.ecf.EnviaComando("Q"); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_FALSE(b.dono.device()->Ativo());
    // On a clock moved by the test the wait for CTS takes no real time.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    const Relogio instalado(&relogio);
    b.ecf.SetRetentar(false);
    b.dono.device()->SetHandShake(hsRTS_CTS);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), semResposta("Impressora QuadroTeste não está em linha"));
    EXPECT_FALSE(b.dono.device()->Ativo());
}

TEST_F(ComandoECF, ImpressaoAguardadaTerminaComAImpressora)
{
    b.ecf.LeituraX();
    EXPECT_FALSE(b.ecf.AguardaImpressao());
    // Exactly one command reaches the printer, and the time-out is back at the bench's 1 s
    // afterwards, whatever was used while the printing was awaited.
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"X"});
    EXPECT_EQ(b.ecf.TimeOut(), 1);
}

TEST(ComandoECFEmulador, ImpressoraEmOutraVelocidadeNaoResponde)
{
    // Built outside the fixture, so nothing has activated the driver and nobody is there to answer
    // a question; hence the explicit Ativar and retrying turned off.
    Bancada b(8);
    b.ecf.SetRetentar(false);
    b.ecf.Ativar();
    b.emu.exigirBaud(9600);
    EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), naoResponde);
    // the printer heard the bytes all the same
    EXPECT_BYTES(b.emu.recebido(), pedidoC);
    // Only the speed the printer demands changes, to the 19200 that the driver uses. The same open
    // port then serves again without a new activation.
    b.emu.exigirBaud(19200);
    EXPECT_EQ(s(b.ecf.GetNumCupom()), "000000");
}

TEST(ComandoECFEmulador, EstadoFiscalNoArquivoContinuaDepoisDeReiniciar)
{
    QTemporaryDir tmp;
    const QString arquivo = tmp.filePath(QStringLiteral("estado.ini"));
    const QDate hoje(2026, 12, 20);
    {
        // a day left open yesterday: the printer asks for its Z reduction
        ecfteste::EstadoFiscalEmulado e;
        // The number to follow through the test: 41 here, 42 after the Z reduction, 43 after the
        // receipt is opened. The opening refused for want of the Z uses up no number.
        e.COO = 41;
        e.diaMovimento = hoje.addDays(-1);
        e.totais.insert(QStringLiteral("01"), plat::Decimal::deTexto(u"150.25"));
        e.grandeTotal = plat::Decimal::deTexto(u"1000.00");
        e.gravar(arquivo);
    }
    {
        // This bench ends with its block, which plays the part of switching the printer off. The
        // next one starts from the file alone.
        Bancada b(8, arquivo);
        b.emu.hoje = hoje;
        b.ecf.Ativar();
        EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupom(); }),
                  semResposta("Erro retornado pela Impressora: QuadroTeste\r\nREQUER Z"));
        b.ecf.EnviaComando("Z");
        b.ecf.AbreCupom();
        EXPECT_EQ(s(b.ecf.GetNumCupom()), "000043");
    }
    Bancada depois(8, arquivo);
    depois.emu.hoje = hoje;
    depois.ecf.Ativar();
    EXPECT_EQ(s(depois.ecf.GetNumCupom()), "000043");
    const ecfteste::EstadoFiscalEmulado& e = depois.emu.estado();
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.CCF, 1);
    // The receipt was left open on purpose, and after the restart the printer is still in the
    // middle of that sale.
    EXPECT_EQ(e.estado, estVenda);
    EXPECT_EQ(e.diaUltimaZ, hoje);
    EXPECT_EQ(e.diaMovimento, hoje);
    // The day's 150.25 was added to the 1000.00 by the Z reduction, which also emptied the day's
    // totals.
    EXPECT_EQ(e.grandeTotal, plat::Decimal::deTexto(u"1150.25"));
    EXPECT_TRUE(e.totais.isEmpty());
}

// The serial line's own operations that the protocols use between frames (an ACK before the reply,
// a byte of status, a purge), over a real line: reads give what came, never raise for want of it.
class LinhaDoProtocolo : public TVOZaECFQuadroTeste {
public:
    using TVOZaECFQuadroTeste::TVOZaECFQuadroTeste;
    using TVOZaECFClass::SerialPurge;
    using TVOZaECFClass::SerialRecvBufferStr;
    using TVOZaECFClass::SerialRecvByte;
    using TVOZaECFClass::SerialRecvPacket;
    using TVOZaECFClass::SerialSendByte;
    using TVOZaECFClass::SerialWaitingData;
    using TVOZaECFClass::SetDeadlockTimeout;
};

TEST(ComandoECFEmulador, OperacoesDaLinhaSerialParaOsProtocolos)
{
    EmuladorQuadroTeste emu(8);
    DonoECFTeste dono(emu.porta());
    LinhaDoProtocolo d(&dono);
    d.Ativar();
    // Waits up to about 1 s, in steps of 10 ms, for n bytes to arrive. It returns the real count
    // and not a yes or no, so that a failure shows how many came.
    auto aguardar = [&](int n) {
        for (int i = 0; i < 100 && d.SerialWaitingData() < n; ++i)
            QThread::msleep(10);
        return d.SerialWaitingData();
    };
    // Split so that the A is not read as part of the hexadecimal escape.
    emu.enviar("\x06" "ABCD");
    EXPECT_EQ(aguardar(5), 5);
    quint8 b = 0;
    // Takes the first byte alone and leaves the other four on the line for the next read.
    EXPECT_TRUE(d.SerialRecvByte(100, b));
    EXPECT_EQ(b, 0x06);
    // fewer than asked once the time runs out, and nothing of it lost
    EXPECT_BYTES(d.SerialRecvBufferStr(10, 150), QByteArray("ABCD"));
    // On an empty line the byte read answers false and the packet read an empty array, each after
    // its 50 ms, and neither raises an exception.
    EXPECT_FALSE(d.SerialRecvByte(50, b));
    EXPECT_TRUE(d.SerialRecvPacket(50).isEmpty());
    emu.enviar("xyz");
    // The bytes must have arrived before the purge, otherwise they could come in after it and the
    // count of 0 would prove nothing.
    EXPECT_EQ(aguardar(3), 3);
    d.SerialPurge();
    EXPECT_EQ(d.SerialWaitingData(), 0);
    d.SerialSendByte(0x05);
    for (int i = 0; i < 100 && emu.recebido().isEmpty(); ++i)
        QThread::msleep(10);
    EXPECT_BYTES(emu.recebido(), QByteArray("\x05"));
    d.SetDeadlockTimeout(2000);
    EXPECT_EQ(dono.device()->Serial()->DeadlockTimeout, 2000);
    // The limit of 2000 goes to the serial port alone. The reply's time-out keeps the driver's own
    // 3 s, since this test does not use the bench that lowers it to 1.
    EXPECT_EQ(d.TimeOut(), 3);
}

}  // namespace
