// The Epson driver's activation, state, information and tables, on the emulated printer (and, for
// status words no fiscal state would give, on a printer answering from a script): the configuration
// read once per driver with the fallback between 38,400 and 115,200 baud, the port a printer needs,
// the state from the fiscal status word, the replies kept until a change, the tables read and
// programmed, and the last Z's data. Silence is real time on the line with a TimeOut of 1 s.
#include "DonoECFTeste.h"
#include "EmuladorEpson.h"
#include "FalhaECF.h"
#include "ImpressoraEpsonRoteirizada.h"

#include <VOZaDevice.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFEpson.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>
#include <VOZaInformacoes.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorEpson;
using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::FalhaEpson;
using ecfteste::falhaDe;
using ecfteste::PedidoEpson;
using ecfteste::RespostaEpson;
using ecfteste::RecusaEpson;
using Roteiro = ecfteste::ImpressoraEpsonRoteirizada;

namespace {

using D = plat::Decimal;

// Builds the expected amounts from text, so a value such as 123.45 reaches the comparison as an
// exact decimal and does not pass through a binary double.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

// A default-built FalhaECF stands for no failure: comparing falhaDe's result with it asserts that
// the call raised nothing, and a mismatch prints the class and message that came instead.
const FalhaECF nenhuma{};

// The driver's settings every test shares: a TimeOut of 1 s, no pause after a command, the retry
// question answered No and recorded, the log kept.
struct Driver {
    // The two callbacks capture this and write into perguntas and log, so a Driver has to stay
    // where it was built; a copy or a move would leave them writing into the old object.
    explicit Driver(const QString& porta) : dono(porta), ecf(&dono)
    {
        // The link has to run both ways: ecf received its owner's address when it was built, and
        // the owner learns of its driver here, once both exist.
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        // Answering No turns a silent line into an error after one question, instead of a loop.
        // The entry is written as title, colon, message, which is why a test can look for "LerACK:
        // Impressora Epson não responde (ACK = 0)" at its start.
        ecf.OnMsgRetentar = [this](const QString& m, const QString& s, bool& r) {
            perguntas << s + QStringLiteral(": ") + m;
            r = false;
        };
        ecf.OnGravarLog = [this](const QString& linha, bool& tratado) {
            log += linha;
            tratado = true;
        };
    }
    // Declared before ecf on purpose: members are built in this order and destroyed in reverse, so
    // the owner exists when ecf takes its address and is still there while ecf is being destroyed.
    DonoECFTeste dono;
    TVOZaECFEpson ecf;
    QStringList perguntas;
    QString log;
};

// A driver wired to its own emulated printer. Each member needs the ones above it: the emulator
// keeps its state file in dir, the driver opens the emulator's port, and ecf is just a short name
// for drv.ecf. Reordering the members would use one before it is built.
struct Bancada {
    // The speed given here is the one the printer answers at, not the driver's. The default of
    // 38,400 equals the driver's starting speed, so an ordinary activation succeeds at its first
    // try.
    explicit Bancada(int baud = 38400)
        : emu(12, dir.filePath(QStringLiteral("estado.txt")), baud), drv(emu.porta()), ecf(drv.ecf)
    {
    }
    // Gives the commands since the last limparQuadros, in order. A non-zero extension shows as a
    // suffix, as in "050C/0001", while extension 0 leaves the bare code, so a handler set for
    // "0902/0000" is listed as "0902".
    QStringList comandos() const { return emu.nomesComandos(); }
    QTemporaryDir dir;
    EmuladorEpson emu;
    Driver drv;
    TVOZaECFEpson& ecf;
};

// --- activation ------------------------------------------------------------------------------------------

TEST(EpsonAtivacao, ConfiguracaoLidaUmaVezPorDriver)
{
    Bancada b;
    // Set before Ativar, because activation is when the decimals are read. The two values differ
    // from each other so that quantity and price swapped by mistake would fail.
    b.emu.identidade.casasQtd = 2;
    b.emu.identidade.casasPreco = 3;
    b.ecf.Ativar();
    EXPECT_TRUE(b.ecf.Ativo());
    // The whole activation in its order: columns, decimals, a set of flags, then identification
    // with sub-model and version. The scripted printer further down depends on this same order, so
    // a change here has to be made there too.
    EXPECT_EQ(b.comandos(), (QStringList{"0905", "0585", "090A", "0402"}));
    EXPECT_EQ(b.ecf.Colunas(), 48);
    EXPECT_EQ(b.ecf.DecimaisQtd(), 2);
    EXPECT_EQ(b.ecf.DecimaisPreco(), 3);
    EXPECT_EQ(b.ecf.GetSubModeloECF(), QStringLiteral("TM-T81 FBII"));
    EXPECT_EQ(b.drv.perguntas, QStringList());

    // Again on the same driver: only the version and sub-model, read at every activation.
    b.ecf.Desativar();
    EXPECT_FALSE(b.ecf.Ativo());
    // Drops the four frames of the first activation, so the next comparison sees the second one
    // alone.
    b.emu.limparQuadros();
    b.emu.identidade.subModelo = "TM-T81 FBIII";
    b.ecf.Ativar();
    EXPECT_EQ(b.comandos(), QStringList{"0402"});
    EXPECT_TRUE(b.ecf.IsFBIII());
    // The sub-model changed between the activations and was picked up, but the columns were not
    // asked again: 48 is the value remembered from the first activation.
    EXPECT_EQ(b.ecf.Colunas(), 48);
}

// Columns of 40 and 0 come out as 48, while 56 passes through unchanged, so a missing or narrow
// width does not reach the layout. The sub-model counts as FBIII whether the mark ends the name,
// as in "TM-T81 FBIII", or starts it, as in "FBIII-F".
TEST(EpsonAtivacao, ColunasESubmodelo)
{
    const struct {
        int colunas;
        const char* subModelo;
        int esperadas;
        bool fbiii;
    } casos[] = {
        {40, "TM-T81 FBII", 48, false},
        {56, "TM-T81 FBIII", 56, true},
        {0, "FBIII-F", 48, true},
        {48, "TM-H6000 FB", 48, false},
    };
    for (const auto& c : casos) {
        // A new bench for each case, since a driver reads its columns once and would carry the
        // first case's width into the rest.
        Bancada b;
        b.emu.identidade.colunas = c.colunas;
        b.emu.identidade.subModelo = c.subModelo;
        b.ecf.Ativar();
        EXPECT_EQ(b.ecf.Colunas(), c.esperadas) << c.colunas;
        EXPECT_EQ(b.ecf.IsFBIII(), c.fbiii) << c.subModelo;
    }
}

// Activation first tries the speed the device is set to. If that stays silent and it is one of the
// two known speeds, it tries the other one, and the device keeps whichever got an answer.
TEST(EpsonAtivacao, AOutraVelocidadeQuandoAImpressoraSeCala)
{
    // The driver starts at 38,400; the printer answers at 115,200 only, and the other way round.
    const struct {
        int impressora;
        int driver;
    } casos[] = {{115200, 38400}, {38400, 115200}};
    for (const auto& c : casos) {
        Bancada b(c.impressora);
        // Has to come before Ativar: it sets the wrong speed that the first try will use.
        b.drv.dono.device()->SetBaud(c.driver);
        EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), nenhuma) << c.impressora;
        EXPECT_TRUE(b.ecf.Ativo());
        EXPECT_EQ(b.drv.dono.device()->Baud(), c.impressora);
        EXPECT_EQ(b.emu.linha().baud, c.impressora);
        // The frame sent at the wrong speed does not reach the emulator's list, so the sequence
        // looks like a single clean activation.
        EXPECT_EQ(b.comandos(), (QStringList{"0905", "0585", "090A", "0402"}));
        // The silent try asked once whether to try again.
        ASSERT_EQ(b.drv.perguntas.size(), 1);
        EXPECT_TRUE(b.drv.perguntas.at(0).startsWith(QStringLiteral("LerACK: Impressora Epson não responde (ACK = 0)")));

        // The speed found stays; a second activation tries no other.
        b.ecf.Desativar();
        b.ecf.Ativar();
        EXPECT_EQ(b.drv.dono.device()->Baud(), c.impressora);
        // Still the one question from before: the second activation starts at the speed already
        // found, gets its answer at once and has no silence to ask about.
        EXPECT_EQ(b.drv.perguntas.size(), 1);
    }
}

TEST(EpsonAtivacao, SilencioNasDuasVelocidadesOuEmOutra)
{
    // Activation wraps the cause in its own class: the fixed first line, a CR LF, then the message
    // of the error that stopped it. Both silent cases below end in this same failure.
    const FalhaECF naoInicializada{QStringLiteral("EVOZaECFNaoInicializado"),
                                   QStringLiteral("Erro inicializando a impressora Epson\r\nImpressora Epson não "
                                                  "responde (ACK = 0)")};
    {
        // The printer listens at 9600 while the driver starts at 38,400, so both known speeds
        // fail. Two recorded questions mean one silent try at each speed, each waiting out the
        // real TimeOut.
        Bancada b(9600);
        EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), naoInicializada);
        EXPECT_FALSE(b.ecf.Ativo());
        // A failed activation must also close the port, or the next attempt would start on a
        // device left open.
        EXPECT_FALSE(b.drv.dono.device()->Ativo());
        EXPECT_EQ(b.drv.perguntas.size(), 2);
        EXPECT_TRUE(b.comandos().isEmpty());
        // The value of -1 marks columns that have not been read yet; a failed activation must
        // leave it so, which makes the next one ask the printer.
        EXPECT_EQ(b.ecf.Colunas(), -1);
    }
    {
        // At a speed that is neither, no other is tried.
        Bancada b(38400);
        b.drv.dono.device()->SetBaud(9600);
        EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), naoInicializada);
        EXPECT_EQ(b.drv.perguntas.size(), 1);
        // The failed activation leaves the speed as the caller set it.
        EXPECT_EQ(b.drv.dono.device()->Baud(), 9600);
    }
    {
        // A printer that answers the columns but refuses what follows: the configuration is read
        // again at the next activation, not left half read.
        Bancada b;
        // The refusal falls on the third of the four questions, after columns and decimals have
        // been answered. It strikes once, so the activation below meets a printer that answers
        // normally.
        b.emu.falharComando(QStringLiteral("090A"), FalhaEpson::codigo(0x0202));
        EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }),
                  (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"),
                            QStringLiteral("Erro inicializando a impressora Epson\r\nErro retornado pela Impressora: "
                                           "Epson\r\n\r\nErro: 0202 - Comando inválido.")}));
        EXPECT_FALSE(b.ecf.Ativo());
        b.emu.limparQuadros();
        b.ecf.Ativar();
        // All four questions again, including 0905 and 0585, which had succeeded before. Keeping
        // what was read up to the failure would shorten this list and leave the flags of 090A
        // unread.
        EXPECT_EQ(b.comandos(), (QStringList{"0905", "0585", "090A", "0402"}));
    }
}

// The port is checked by its name before anything is opened: a file path, a parallel port and a
// TCP address each get the same refusal. No emulator is needed, since no byte is sent.
TEST(EpsonAtivacao, PortaQueNaoESerialRecusada)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("epson.txt"));
    const FalhaECF recusa{QStringLiteral("EVOZaECFErro"),
                          QStringLiteral("A impressora: Epson requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")};
    for (const QString& porta : {arquivo, QStringLiteral("LPT1"), QStringLiteral("TCP:127.0.0.1:9")}) {
        Driver drv(porta);
        EXPECT_EQ(falhaDe([&] { drv.ecf.Ativar(); }), recusa) << porta.toStdString();
        EXPECT_FALSE(drv.ecf.Ativo());
        EXPECT_FALSE(drv.dono.device()->Ativo());
    }
    // Nothing was opened: not even the file.
    EXPECT_FALSE(QFile::exists(arquivo));
}

// --- the link on the emulated printer: nothing lost or doubled --------------------------------------------

TEST(EpsonAtivacao, ComandoRepetidoOuRespostaRecusadaNaoDobraNada)
{
    Bancada b;
    b.ecf.Ativar();
    // Reads summer time from the state file through a fresh object each time, so the checks see
    // what the emulator saved to disk and not what the driver believes.
    const auto verao = [&] {
        EstadoFiscalEmulado e;
        e.carregar(b.dir.filePath(QStringLiteral("estado.txt")));
        return e.outros.value(QStringLiteral("Epson.HorarioVerao"));
    };
    // Replaces the bench's answer of No with Yes, so a lost reply leads to the frame being sent
    // again. It records the title alone, hence the bare "LerACK" expected below.
    b.drv.ecf.OnMsgRetentar = [&](const QString&, const QString& s, bool& r) {
        b.drv.perguntas << s;
        r = true;
    };
    // 0510 switches summer time over: run twice it would be back where it was.
    // The reply lost after the command ran: the same frame again is answered, not run again.
    b.emu.silenciar(1);
    // The setting must go 1, 0, 1, 0 over the four commands. Since each run flips it, a single
    // extra or missing run at any step leaves the opposite value and fails at once.
    b.ecf.EnviaComando("0510");
    EXPECT_EQ(verao(), QStringLiteral("1"));
    EXPECT_EQ(b.drv.perguntas, QStringList{"LerACK"});
    // A damaged reply, refused with NAK and sent again.
    b.emu.falharComando(QStringLiteral("0510"), FalhaEpson::checksumErrado());
    b.ecf.EnviaComando("0510");
    EXPECT_EQ(verao(), QStringLiteral("0"));
    // A reply of another sequence first.
    b.emu.falharComando(QStringLiteral("0510"), FalhaEpson::seqErrada());
    b.ecf.EnviaComando("0510");
    EXPECT_EQ(verao(), QStringLiteral("1"));
    // The intermediate frame before the reply.
    b.emu.falharComando(QStringLiteral("0510"), FalhaEpson::intermediario());
    b.ecf.EnviaComando("0510");
    EXPECT_EQ(verao(), QStringLiteral("0"));
    // Four commands sent, four listed: the frame repeated after the lost reply is not counted as a
    // new command.
    EXPECT_EQ(b.emu.nomesComandos().count(QStringLiteral("0510")), 4);
    // The damaged reply, the wrong sequence and the intermediate frame are settled on the line
    // without asking the user; the one question is the one caused by silence.
    EXPECT_EQ(b.drv.perguntas, QStringList{"LerACK"});
}

// --- state ----------------------------------------------------------------------------------------------

// A driver activated on the scripted printer.
struct BancadaRoteiro {
    // The script must be loaded before Ativar, with one reply per question in activation order: 48
    // columns, 3 and 2 decimals, sixteen flags, then serial numbers, model, sub-model, brand and
    // version. A reply missing or out of place would shift all those after it.
    BancadaRoteiro() : imp(13), drv(imp.porta()), ecf(drv.ecf)
    {
        imp.roteiro({Roteiro::ok({"48"}), Roteiro::ok({"3", "2"}), Roteiro::ok(QList<QByteArray>(16, "N")),
                     Roteiro::ok({"SERIE", "SERIEMFD", "TM-T81", "TM-T81 FBII", "EPSON", "01.00"})});
        ecf.Ativar();
    }
    Roteiro imp;
    Driver drv;
    TVOZaECFEpson& ecf;
};

TEST(EpsonEstado, DaPalavraFiscal)
{
    // One activated driver serves all the cases, so GetEstado has to ask the printer each time; a
    // state remembered from the previous case would fail the next one.
    BancadaRoteiro b;
    // Bits 15 and 14 must both be set, or the state is unknown. The low bits then name the open
    // document: 1 a receipt, 2 to 4 reports, 8 non-fiscal. With none open, P0 decides: 2 blocked,
    // 3 needs X, 4 needs Z, 0 free. An open document wins over P0: 0xC003 with P0 "4" is still a
    // report, not a pending Z.
    const struct {
        const char* caso;
        quint16 fiscal;
        QByteArray p0;
        QByteArray fase;  // 0A0A's P10; empty: not asked
        TVOZaECFEstado esperado;
    } casos[] = {
        {"cupom antes do subtotal", 0xC001, "0", "1", estVenda},
        {"cupom no pagamento", 0xC001, "0", "2", estPagamento},
        {"cupom, fase 3", 0xC001, "0", "3", estPagamento},
        {"relatório gerencial", 0xC002, "0", "", estRelatorio},
        {"vinculado", 0xC003, "4", "", estRelatorio},
        {"vinculado, outro", 0xC004, "0", "", estRelatorio},
        {"não fiscal", 0xC008, "0", "", estNaoFiscal},
        {"bloqueada", 0xC000, "2", "", estBloqueada},
        {"requer X", 0xC000, "3", "", estRequerX},
        {"requer Z", 0xC000, "4", "", estRequerZ},
        {"livre", 0xC000, "0", "", estLivre},
        {"documento desconhecido", 0xC005, "0", "", estDesconhecido},
        {"bit 14 apagado", 0x8000, "0", "", estDesconhecido},
        {"bit 15 apagado", 0x4001, "0", "", estDesconhecido},
    };
    for (const auto& c : casos) {
        // Remembers how many questions came before, so that mid(antes) leaves this case's alone,
        // whatever activation and earlier cases sent.
        const qsizetype antes = b.imp.codigos().size();
        b.imp.roteiro({Roteiro::ok(0, c.fiscal, 0, {c.p0})});
        // The second reply is loaded just for receipts, where phase "1" means selling and "2" or
        // "3" paying. Ten filler fields put the phase in the eleventh, P10 counting from zero.
        // Loading it for the other cases would leave a reply over and put the script out of step.
        if (!c.fase.isEmpty())
            b.imp.roteiro({Roteiro::ok(0, c.fiscal, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", c.fase})});
        EXPECT_EQ(b.ecf.GetEstado(), c.esperado) << c.caso;
        const QStringList esperados = c.fase.isEmpty() ? QStringList{"0810"} : QStringList{"0810", "0A0A"};
        EXPECT_EQ(b.imp.codigos().mid(antes), esperados) << c.caso;
    }

    // In technical intervention the printer refuses the question: the state is unknown, no error.
    b.imp.roteiro({Roteiro::ok(0, 0xC000, 0x0106)});
    EXPECT_EQ(b.ecf.GetEstado(), estDesconhecido);
    // Another refusal is an error.
    b.imp.roteiro({Roteiro::ok(0, 0xC000, 0x0202)});
    EXPECT_EQ(falhaDe([&] { b.ecf.GetEstado(); }).classe, QStringLiteral("EVOZaECFSemResposta"));

    b.ecf.Desativar();
    // Nothing is scripted for this call: a driver that is not active answers from its own
    // condition without using the line.
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
}

TEST(EpsonEstado, LeiturasQueOPrinterRecusa)
{
    BancadaRoteiro b;
    // No receipt: the subtotal and the last item are 0, the total paid the payments made (none).
    b.imp.roteiro({Roteiro::ok(0, 0xC000, 0, {"0"}), Roteiro::ok(0, 0xC000, 0x0102)});
    EXPECT_EQ(b.ecf.GetSubtotal(), D(0));
    b.imp.roteiro({Roteiro::ok(0, 0xC000, 0, {"0"}), Roteiro::ok(0, 0xC000, 0x0102)});
    EXPECT_EQ(b.ecf.GetTotalPago(), D(0));
    // A single reply this time: the last item is asked for directly, without the state question
    // first.
    b.imp.roteiro({Roteiro::ok(0, 0xC000, 0x0102)});
    EXPECT_EQ(b.ecf.GetNumUltItem(), 0);
    // Another refusal propagates.
    b.imp.roteiro({Roteiro::ok(0, 0xC000, 0, {"0"}), Roteiro::ok(0, 0xC000, 0x0202)});
    EXPECT_EQ(falhaDe([&] { b.ecf.GetSubtotal(); }).classe, QStringLiteral("EVOZaECFSemResposta"));

    // A receipt's subtotal is kept in the answer memory, and read back from it.
    b.imp.roteiro({Roteiro::ok(0, 0xC001, 0, {"0"}), Roteiro::ok(0, 0xC001, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1"}),
                   Roteiro::ok(0, 0xC001, 0, {"12345"})});
    EXPECT_EQ(b.ecf.GetSubtotal(), d(u"123.45"));
    const qsizetype antes = b.imp.codigos().size();
    EXPECT_EQ(b.ecf.GetSubtotal(), d(u"123.45"));
    // The count has not moved, so the second reading skipped the state question as well as the
    // subtotal.
    EXPECT_EQ(b.imp.codigos().size(), antes);
    // The memory holds the printer's raw digits, not the decimal. The division by 100 belongs to
    // the reading, so code that fills this field by hand must write hundredths too.
    EXPECT_EQ(b.ecf.RespostasComando()->FieldByName(QStringLiteral("SubTotal"))->AsString(), QStringLiteral("12345"));

    // The paper bits, the last document's kind.
    const struct {
        quint16 impressora;
        bool pouco;
    } papel[] = {{0x0000, false}, {0x0001, true}, {0x0004, true}, {0x0002, false}, {0xFFFA, false}};
    for (const auto& p : papel) {
        b.imp.roteiro({Roteiro::ok(p.impressora, 0xC000)});
        EXPECT_EQ(b.ecf.GetPoucoPapel(), p.pouco) << p.impressora;
    }
    // Several codes may share a kind, as 14 and 29 do. A code without a kind of its own, such as
    // "4", and text that is no number, such as "x", both give docNenhum and no error.
    const struct {
        const char* tipo;
        TVOZaECFTipoDocumento doc;
    } tipos[] = {{"1", docCF},  {"2", docRZ},  {"3", docLX},   {"5", docLMF},          {"14", docRG},
                 {"29", docRG}, {"27", docCCD}, {"28", docEstornoCCD}, {"24", docCNF}, {"4", docNenhum},
                 {"x", docNenhum}};
    for (const auto& t : tipos) {
        b.imp.roteiro({Roteiro::ok({t.tipo})});
        EXPECT_EQ(b.ecf.GetTipoUltimoDocumento(), t.doc) << t.tipo;
    }
    // A reply without the field asked for is an error, not a blank.
    b.imp.roteiro({Roteiro::ok(0, 0xC000)});
    // The reply is successful but has no fields, so reading field 0 fails. This comes out as
    // EVOZaECFErro, unlike a refusal by the printer, which gives EVOZaECFSemResposta.
    EXPECT_EQ(falhaDe([&] { b.ecf.GetGavetaAberta(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Índice de lista fora dos limites (0)")}));
}

// --- the replies kept -------------------------------------------------------------------------------------

TEST(EpsonCache, ContadoresTotaisEDatasPedidosUmaVez)
{
    Bancada b;
    // Seeded with different numbers for each counter, so a getter that takes the wrong field of
    // the shared reply shows up.
    b.emu.estado().COO = 120;
    b.emu.estado().CRZ = 7;
    b.emu.estado().CCF = 80;
    b.emu.definirContador("GRG", 4);
    b.emu.estado().vendaBruta = d(u"55.10");
    b.ecf.Ativar();
    b.emu.limparQuadros();

    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("120"));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("120"));
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("7"));
    EXPECT_EQ(b.ecf.GetNumCCF(), QStringLiteral("80"));
    EXPECT_EQ(b.ecf.GetNumGRG(), QStringLiteral("4"));
    EXPECT_EQ(b.ecf.GetVendaBruta(), d(u"55.10"));
    EXPECT_EQ(b.ecf.GetTotalDescontos(), D(0));
    EXPECT_EQ(b.ecf.GetNumReducoesZRestantes(), QStringLiteral("1500"));
    b.ecf.GetDataHoraUltimaReducaoZ();
    // Nine readings cost three questions, because each reply is kept whole and serves every getter
    // that finds its field there.
    EXPECT_EQ(b.comandos(), (QStringList{"0907", "0906", "080A"}));

    // The printer's counter moves on; the kept reply is cleared by a change of the tables (as by any
    // document) and read again once.
    b.emu.estado().COO = 121;
    // The emulator is already at 121, yet 120 comes back: the driver does not notice a change made
    // outside it until its kept replies are cleared.
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("120"));
    b.ecf.RespostasComando()->AddField(QStringLiteral("TotalPago"), QStringLiteral("100"));
    // The argument chooses how much goes. With false the kept printer replies are dropped but the
    // fields of RespostasComando stay; with true those go as well.
    b.ecf.LimpaCache(false);
    EXPECT_TRUE(b.ecf.RespostasComando()->FieldExists(QStringLiteral("TotalPago")));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("121"));
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("121"));
    b.ecf.LimpaCache(true);
    EXPECT_FALSE(b.ecf.RespostasComando()->FieldExists(QStringLiteral("TotalPago")));
    // One more 0907 and no more: the reading after the clearing asked once and the next was served
    // from memory. The last LimpaCache sends nothing, since clearing does not read again by
    // itself.
    EXPECT_EQ(b.comandos(), (QStringList{"0907", "0906", "080A", "0907"}));
}

TEST(EpsonCache, IdentificacaoAteAProximaAtivacao)
{
    Bancada b;
    // Deliberately untidy identity: the store number "L-12" must come out as its digits, "12", and
    // the CNPJ without the spaces around it.
    b.emu.identidade.numLoja = "L-12";
    b.emu.identidade.cnpj = " 12345678000195 ";
    b.ecf.Ativar();
    b.emu.limparQuadros();
    EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12345678000195"));
    EXPECT_EQ(b.ecf.GetNumLoja(), QStringLiteral("12"));
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001"));
    EXPECT_EQ(b.ecf.GetIE(), QStringLiteral("123456789110"));
    EXPECT_EQ(b.ecf.GetCliche(), QByteArray("KESTRUNOVA LTDA"));
    EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("1"));
    // Six different readings, one question: the owner's data arrives together and is kept.
    EXPECT_EQ(b.comandos(), QStringList{"0507"});
    // The version comes with the sub-model of the activation; the serial numbers are asked.
    EXPECT_EQ(b.ecf.GetNumVersao(), QStringLiteral("01.00.02"));
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("EP031000000000012345"));
    EXPECT_EQ(b.ecf.GetNumSerieMFD(), QStringLiteral("EP031000000000054321"));
    // The version added nothing, and each serial number cost its own 0402.
    EXPECT_EQ(b.comandos(), (QStringList{"0507", "0402", "0402"}));

    b.ecf.Desativar();
    b.ecf.Ativar();
    b.emu.limparQuadros();
    b.ecf.GetNumLoja();
    // The identity kept from before does not survive a new activation, which could be on another
    // printer, so the store number is asked for again.
    EXPECT_EQ(b.comandos(), QStringList{"0507"});

    // The PAF lines: kept, padded, nothing sent.
    b.ecf.IdentificaPAF(QStringLiteral("Kestrunova 1.0"), QString(50, QLatin1Char('a')));
    EXPECT_EQ(b.ecf.GetPAF(), QString(42, QLatin1Char('a')) + QLatin1Char('|') +
                                  QStringLiteral("Kestrunova 1.0").leftJustified(42, QLatin1Char(' ')));
    EXPECT_EQ(b.comandos(), QStringList{"0507"});
}

// --- tables ------------------------------------------------------------------------------------------------

// Payment methods at these positions of the printer (index: description).
void formas(EmuladorEpson& emu, int quantas, QMap<int, QByteArray> definidas)
{
    // The handlers capture by value because they are called long after this function has returned;
    // a reference to its parameters would dangle by then. This one reports how many methods exist,
    // which need not agree with the positions defined.
    emu.tratarComando(QStringLiteral("0901/0000"), [quantas](const PedidoEpson&, EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {QByteArray::number(quantas)};
        return r;
    });
    emu.tratarComando(QStringLiteral("050D"), [definidas](const PedidoEpson& p, EstadoFiscalEmulado&) {
        // Positions count from 1. An undefined one is refused with 0x090C, which the driver takes
        // as an empty slot to step over, and not as a failure.
        const int k = p.param(0).toInt();
        if (!definidas.contains(k))
            return RecusaEpson(0x090C);
        RespostaEpson r;
        // Position 2 alone answers "S", the flag that later appears as PermiteVinculado.
        r.dados = {definidas.value(k), k == 2 ? "S" : "N"};
        return r;
    });
    // Programming is accepted but changes nothing here, so a method that shows up in the driver's
    // list afterwards was put there by the driver and not read back.
    emu.tratarComando(QStringLiteral("050C"), [](const PedidoEpson&, EstadoFiscalEmulado&) { return RespostaEpson(); });
}

// Flattens the list to "index:description" entries, so one comparison covers contents and order.
// Passing it FormasPagamento() also loads the list when it is unread.
QStringList indices(TVOZaECFFormasPagamento* lista)
{
    QStringList r;
    for (const auto& f : *lista)
        r << f->Indice + QLatin1Char(':') + f->Descricao;
    return r;
}

TEST(EpsonTabelas, FormasDePagamento)
{
    Bancada b;
    b.ecf.Ativar();
    // The count is of methods, not positions, so the scan runs until it has found that many. With
    // 3 announced and position 2 empty, it asks for 1 to 4: four questions. With 25 announced and
    // three present, it stops after position 20. With 0 announced, it asks nothing, even though
    // position 1 is defined.
    const struct {
        const char* caso;
        int quantas;
        QMap<int, QByteArray> definidas;
        QStringList esperadas;
        int pedidos;
    } casos[] = {
        {"uma posição vazia no meio", 3, {{1, "Dinheiro"}, {3, "Cheque"}, {4, "Cartao"}},
         {"1:Dinheiro", "3:Cheque", "4:Cartao"}, 4},
        // The printer says more than it has: the scan ends at its 20th position.
        {"mais do que há", 25, {{1, "Dinheiro"}, {2, "Cartao"}, {7, "Vale"}}, {"1:Dinheiro", "2:Cartao", "7:Vale"}, 20},
        {"nenhuma", 0, {{1, "Dinheiro"}}, {}, 0},
    };
    for (const auto& c : casos) {
        formas(b.emu, c.quantas, c.definidas);
        b.emu.limparQuadros();
        b.ecf.CarregaFormasPagamento();
        EXPECT_EQ(indices(b.ecf.FormasPagamento()), c.esperadas) << c.caso;
        EXPECT_EQ(b.comandos().count(QStringLiteral("050D")), c.pedidos) << c.caso;
    }

    // Another refusal leaves the list unread: the next use reads it again.
    formas(b.emu, 3, {{1, "Dinheiro"}, {2, "Cartao"}, {3, "Vale"}});
    // The refusal comes on the second position, when the first has already been read. A partial
    // list must not pass for a complete one.
    b.emu.falharComando(QStringLiteral("050D"), FalhaEpson::codigo(0x0202), 2);
    EXPECT_EQ(falhaDe([&] { b.ecf.CarregaFormasPagamento(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    // Emptied here so that the single entry counted below can come from this use of the list
    // alone, which had to load it again.
    b.drv.dono.chamadas.clear();
    EXPECT_EQ(indices(b.ecf.FormasPagamento()), (QStringList{"1:Dinheiro", "2:Cartao", "3:Vale"}));
    EXPECT_EQ(b.drv.dono.chamadas.size(), 1);
    EXPECT_TRUE(b.ecf.AchaFPGIndice(QStringLiteral("2"))->PermiteVinculado);
    EXPECT_FALSE(b.ecf.AchaFPGIndice(QStringLiteral("3"))->PermiteVinculado);

    // The day's totals, one question per method, by its index.
    b.emu.tratarComando(QStringLiteral("0902/0000"), [](const PedidoEpson& p, EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {QByteArray::number(p.param(0).toInt() * 1001)};
        return r;
    });
    b.emu.limparQuadros();
    b.ecf.LerTotaisFormaPagamento();
    EXPECT_EQ(b.comandos(), (QStringList{"0902", "0902", "0902"}));
    EXPECT_EQ(b.ecf.AchaFPGIndice(QStringLiteral("3"))->Total, d(u"30.03"));
}

TEST(EpsonTabelas, ProgramacaoDeFormaDePagamento)
{
    Bancada b;
    b.ecf.Ativar();
    // Positions 1 to 5 are taken, which makes 6 the first free one, the position the driver must
    // choose when none is given.
    formas(b.emu, 5, {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}});
    b.ecf.CarregaFormasPagamento();
    b.emu.limparQuadros();
    QString descricao = QStringLiteral("Cartao de Credito Visa");
    b.ecf.ProgramaFormaPagamento(descricao, true, QString());
    // A single command: the free position comes from the list already in memory, and the list is
    // not read again afterwards.
    ASSERT_EQ(b.emu.comandos().size(), 1);
    const PedidoEpson p = b.emu.comandos().at(0);
    EXPECT_EQ(b.comandos(), QStringList{"050C/0001"});
    // The description is cut to 15 characters before it is sent. Permission for a linked receipt
    // travels in the extension, not in a parameter: 050C/0001 when true, plain 050C when false, as
    // in the next call.
    EXPECT_EQ(p.params, (QList<QByteArray>{"6", "Cartao de Credi"}));
    EXPECT_TRUE(indices(b.ecf.FormasPagamento()).contains(QStringLiteral("6:Cartao de Credi")));

    // A position given is used as it is.
    b.emu.limparQuadros();
    b.ecf.ProgramaFormaPagamento(descricao, false, QStringLiteral("12"));
    // Position 12 goes out although 7 is the next free one: a given position is not replaced by
    // the search.
    EXPECT_EQ(b.emu.comandos().at(0).params.value(0), "12");
    EXPECT_EQ(b.comandos(), QStringList{"050C"});

    // Every position from 2 to 20 taken.
    QMap<int, QByteArray> todas;
    for (int i = 1; i <= 20; ++i)
        todas.insert(i, "F" + QByteArray::number(i));
    formas(b.emu, 20, todas);
    b.ecf.CarregaFormasPagamento();
    b.emu.limparQuadros();
    // An index of "0" counts as no position given, so the driver searches, finds nothing free and
    // refuses before sending anything.
    EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaFormaPagamento(descricao, false, QStringLiteral("0")); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Não há espaço para programar novas Formas de Pagamento")}));
    EXPECT_TRUE(b.comandos().isEmpty());
}

TEST(EpsonTabelas, AliquotasEOsCodigosDaImpressora)
{
    Bancada b;
    b.ecf.Ativar();
    b.emu.tratarComando(QStringLiteral("0542"), [](const PedidoEpson&, EstadoFiscalEmulado&) {
        RespostaEpson r;
        // The reply is a flat run of triples: code, rate in hundredths of a percent, total in
        // hundredths. The tenth value, "T02", begins a triple that does not finish, and must be
        // dropped without reading past the end.
        r.dados = {"T01", "1800", "12050", "T07", "700", "0", "S01", "500", "990", "T02"};
        return r;
    });
    b.emu.tratarComando(QStringLiteral("0540"), [](const PedidoEpson&, EstadoFiscalEmulado&) { return RespostaEpson(); });
    b.ecf.CarregaAliquotas();
    TVOZaECFAliquotas* lista = b.ecf.Aliquotas();
    // Whole triples only.
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->GetObject(0)->Indice, QStringLiteral("T01"));
    EXPECT_EQ(lista->GetObject(0)->Aliquota, d(u"18"));
    EXPECT_EQ(lista->GetObject(0)->Total, d(u"120.50"));
    EXPECT_EQ(lista->GetObject(2)->Tipo(), QLatin1Char('S'));

    const struct {
        const char* codigo;
        const char* depois;
        bool achada;
    } codigos[] = {
        {"T01", "T01", true}, {"t07", "T07", true}, {"S01", "S01", true}, {"18", "T01", true},
        {"SF", "FS", false},  {"SN", "NS", false},  {"SI", "IS", false},  {"F1", "F", false},
        {"FF", "F", false},   {"II", "I", false},   {"NN", "N", false},   {"FS1", "FS", false},
    };
    for (const auto& c : codigos) {
        QString codigo = QString::fromLatin1(c.codigo);
        TVOZaECFAliquota* a = b.ecf.AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, QString::fromLatin1(c.depois)) << c.codigo;
        EXPECT_EQ(a != nullptr, c.achada) << c.codigo;
    }

    // Programmed as hundredths, ISSQN by its extension; the list is read again.
    b.emu.limparQuadros();
    // A lower-case type is accepted, and 2.5 is sent as "250". Each programming is followed by a
    // 0542, because the printer assigns the code and the driver learns it by reading.
    b.ecf.ProgramaAliquota(d(u"2.5"), QLatin1Char('s'), QString());
    b.ecf.ProgramaAliquota(d(u"12"), QLatin1Char('T'), QString());
    EXPECT_EQ(b.comandos(), (QStringList{"0540/0001", "0542", "0540", "0542"}));
    EXPECT_EQ(b.emu.comandos().at(0).params, QList<QByteArray>{"250"});
    EXPECT_EQ(b.emu.comandos().at(2).params, QList<QByteArray>{"1200"});

    // A refused reading leaves the list unread.
    b.emu.falharComando(QStringLiteral("0542"), FalhaEpson::codigo(0x0202));
    b.drv.dono.chamadas.clear();
    EXPECT_FALSE(falhaDe([&] { b.ecf.CarregaAliquotas(); }).classe.isEmpty());
    // The failed reading left no list behind, so this use loads it; the owner's single recorded
    // call confirms one reload.
    EXPECT_EQ(b.ecf.Aliquotas()->Count(), 3);
    EXPECT_EQ(b.drv.dono.chamadas.size(), 1);
}

TEST(EpsonTabelas, ComprovantesERelatorios)
{
    Bancada b;
    b.ecf.Ativar();
    // Position 1 is complete, 2 has a counter that is no number, 3 lacks its third field and the
    // rest are refused. The driver keeps the first two, with the bad counter as 0, and leaves out
    // the others.
    b.emu.tratarComando(QStringLiteral("0902/0001"), [](const PedidoEpson& p, EstadoFiscalEmulado&) {
        const int i = p.param(0).toInt();
        RespostaEpson r;
        if (i == 1)
            r.dados = {"FUNDO DE TROCO", "5000", "3"};
        else if (i == 2)
            r.dados = {"SANGRIA", "1000", "x"};
        else if (i == 3)
            r.dados = {"INCOMPLETO", "1"};
        else
            return RecusaEpson(0x0701);
        return r;
    });
    b.emu.tratarComando(QStringLiteral("0572"), [](const PedidoEpson&, EstadoFiscalEmulado&) { return RespostaEpson(); });
    b.ecf.CarregaComprovantesNaoFiscais();
    TVOZaECFComprovantesNaoFiscais* cnf = b.ecf.ComprovantesNaoFiscais();
    ASSERT_EQ(cnf->Count(), 2);
    EXPECT_EQ(cnf->GetObject(0)->Total, d(u"50"));
    EXPECT_EQ(cnf->GetObject(0)->Contador, 3);
    EXPECT_EQ(cnf->GetObject(1)->Indice, QStringLiteral("2"));
    EXPECT_EQ(cnf->GetObject(1)->Contador, 0);
    // All 20 positions are asked once: neither the short reply at 3 nor the refusals from 4 on end
    // the scan, so a receipt type placed after a gap would still be found.
    EXPECT_EQ(b.comandos().count(QStringLiteral("0902/0001")), 20);
    // The cash supply is the printer's "FUNDO DE TROCO".
    ASSERT_NE(b.ecf.AchaCNFDescricao(QStringLiteral(" suprimento "), true, true), nullptr);
    EXPECT_EQ(b.ecf.AchaCNFDescricao(QStringLiteral(" suprimento "), true, true)->Indice, QStringLiteral("1"));

    // Shared by reference with the three handlers below, so a report programmed through 0570 is in
    // the next count and in the next reading, as on a real printer.
    QStringList relatorios{"VENDAS", "CAIXA"};
    b.emu.tratarComando(QStringLiteral("0901/0002"), [&](const PedidoEpson&, EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {QByteArray::number(relatorios.size())};
        return r;
    });
    b.emu.tratarComando(QStringLiteral("0902/0002"), [&](const PedidoEpson& p, EstadoFiscalEmulado&) {
        RespostaEpson r;
        r.dados = {relatorios.value(p.param(0).toInt() - 1).toLatin1(), "2"};
        return r;
    });
    b.emu.tratarComando(QStringLiteral("0570"), [&](const PedidoEpson& p, EstadoFiscalEmulado&) {
        relatorios << QString::fromLatin1(p.param(0)).trimmed();
        return RespostaEpson();
    });
    b.emu.limparQuadros();
    QString descricao = QStringLiteral("  Relatorio de Turnos  ");
    b.ecf.ProgramaRelatorioGerencial(descricao, QString());
    // The caller's own string is changed: the outer spaces go first and then the text is cut to 15
    // characters. Cutting first would have spent two of the 15 on the leading spaces.
    EXPECT_EQ(descricao, QStringLiteral("Relatorio de Tu"));
    EXPECT_EQ(b.ecf.RelatoriosGerenciais()->Count(), 3);
    EXPECT_EQ(b.ecf.RelatoriosGerenciais()->GetObject(2)->Descricao, QStringLiteral("Relatorio de Tu"));
    EXPECT_EQ(b.ecf.RelatoriosGerenciais()->GetObject(2)->Contador, 2);
    // Looks for 0570 by name, because the commands that read the table again are in the same list.
    QList<QByteArray> programado;
    for (const PedidoEpson& p : b.emu.comandos())
        if (p.nome() == QLatin1String("0570"))
            programado = p.params;
    EXPECT_EQ(programado, QList<QByteArray>{"Relatorio de Tu"});

    // Differs from "CAIXA" in case alone and is still a duplicate. The size checked afterwards
    // shows that the refusal came before anything was programmed.
    QString repetida = QStringLiteral("caixa");
    EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaRelatorioGerencial(repetida, QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Relatório Gerencial (caixa) já existe.")}));
    EXPECT_EQ(relatorios.size(), 3);
}

// --- the last Z -------------------------------------------------------------------------------------------

TEST(EpsonReducaoZ, DadosDaUltimaEODiaDoMovimento)
{
    // The date normally comes from the last Z: 23:30 on the 17th gives the 17th. If that Z was
    // issued on the movement's date but before its time, it closed the previous day, so 01:00 on
    // the 19th against 08:00 gives the 18th. When P0 is "2" or "3", the movement's own date is
    // used, which turns that same 01:00 into the 19th.
    const struct {
        const char* caso;
        QDateTime z;
        QDateTime movimento;
        QByteArray bloqueio;  // 0810's P0
        QDate esperado;
    } casos[] = {
        // A Z after midnight closes the day before.
        {"mesmo dia", QDateTime(QDate(2026, 12, 19), QTime(1, 0)), QDateTime(QDate(2026, 12, 19), QTime(8, 0)), "0",
         QDate(2026, 12, 18)},
        {"dia anterior", QDateTime(QDate(2026, 12, 17), QTime(23, 30)), QDateTime(QDate(2026, 12, 19), QTime(8, 0)),
         "0", QDate(2026, 12, 17)},
        {"bloqueada", QDateTime(QDate(2026, 12, 17), QTime(23, 30)), QDateTime(QDate(2026, 12, 19), QTime(8, 0)), "2",
         QDate(2026, 12, 19)},
        {"requer X", QDateTime(QDate(2026, 12, 19), QTime(1, 0)), QDateTime(QDate(2026, 12, 19), QTime(8, 0)), "3",
         QDate(2026, 12, 19)},
        {"Z depois do movimento", QDateTime(QDate(2026, 12, 19), QTime(9, 0)), QDateTime(QDate(2026, 12, 19), QTime(8, 0)),
         "0", QDate(2026, 12, 19)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        // This counter is what the driver sends as the parameter of 090D to pick the Z, so it has
        // to agree with the "41" in the reply.
        b.emu.estado().CRZ = 41;
        b.ecf.Ativar();
        b.emu.tratarComando(QStringLiteral("0542"), [](const PedidoEpson&, EstadoFiscalEmulado&) {
            RespostaEpson r;
            r.dados = {"T01", "1800", "0", "T02", "1200", "0", "S01", "500", "0"};
            return r;
        });
        b.emu.tratarComando(QStringLiteral("080A"), [&](const PedidoEpson&, EstadoFiscalEmulado&) {
            RespostaEpson r;
            r.dados = {EmuladorEpson::data(c.movimento.date()), EmuladorEpson::hora(c.movimento.time()), "", "", "1", "",
                       "", "1500"};
            return r;
        });
        b.emu.tratarComando(QStringLiteral("0810"), [&](const PedidoEpson&, EstadoFiscalEmulado&) {
            RespostaEpson r;
            r.dados = {c.bloqueio};
            return r;
        });
        QList<QByteArray> crzPedido;
        b.emu.tratarComando(QStringLiteral("090D"), [&](const PedidoEpson& p, EstadoFiscalEmulado&) {
            crzPedido << p.param(0);
            RespostaEpson r;
            // Each field holds 100 times its position counted from 1, so an expected amount tells
            // where it was read: 4 is field index 3, 11 is index 10 and 25 is index 24. A reading
            // shifted by one field would be off by exactly 1.
            for (int i = 0; i < 25; ++i)
                r.dados << QByteArray::number(100 * (i + 1));
            r.dados[0] = "41";
            r.dados[1] = "300";
            r.dados[2] = "2";
            r.dados[22] = EmuladorEpson::data(c.z.date());
            r.dados[23] = EmuladorEpson::hora(c.z.time());
            // The rates follow the 25 fixed fields as pairs of rate and total. The extension
            // separates ICMS, in extension 0, from ISSQN, so the driver has to ask twice to have
            // them all.
            if (p.extensao == 0)
                r.dados << "1800" << "2500" << "1200" << "700" << "999" << "1";
            else
                r.dados << "500" << "330";
            return r;
        });
        // Must come before the object is looked at: this call asks the printer, fills
        // DadosReducaoZClass and returns the same data as text.
        const QString texto = b.ecf.GetDadosUltimaReducaoZ();
        const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
        EXPECT_EQ(z.DataDoMovimento().date(), c.esperado);
        EXPECT_EQ(z.DataHoraEmissao, c.z);
        // Two questions, one per extension, and both for the same Z. A different number in the
        // second would mix the rates of two days.
        EXPECT_EQ(crzPedido, (QList<QByteArray>{"41", "41"}));
        EXPECT_EQ(z.CRZ, 41);
        EXPECT_EQ(z.COO, 300);
        EXPECT_EQ(z.CRO, 2);
        EXPECT_EQ(z.ValorVendaBruta, d(u"4"));
        EXPECT_EQ(z.CancelamentoICMS, d(u"11"));
        EXPECT_EQ(z.AcrescimoOPNF, d(u"19"));
        EXPECT_EQ(z.TotalOperacaoNaoFiscal, d(u"22"));
        EXPECT_EQ(z.ValorGrandeTotal, d(u"25"));
        // The day's rates that the printer has, with their totals; an unknown one (9.99 %) left out.
        ASSERT_EQ(z.TodasAliquotas.Count(), 3);
        EXPECT_EQ(z.TodasAliquotas.GetObject(0)->Indice, QStringLiteral("T01"));
        EXPECT_EQ(z.TodasAliquotas.GetObject(0)->Total, d(u"25"));
        EXPECT_EQ(z.TodasAliquotas.GetObject(1)->Total, d(u"7"));
        EXPECT_EQ(z.TodasAliquotas.GetObject(2)->Indice, QStringLiteral("S01"));
        EXPECT_EQ(z.TodasAliquotas.GetObject(2)->Total, d(u"3.30"));
        EXPECT_FALSE(texto.isEmpty());
    }
}

}  // namespace
