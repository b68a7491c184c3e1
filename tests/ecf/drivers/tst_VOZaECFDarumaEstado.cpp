// The Daruma driver's state, counters, tables and Z data per generation, first on a printer that
// answers from a script: each command (as the driver hands it to its exchange, before framing) takes
// the reply written for it, and each information register its value. What a printer with a detail
// memory, an FS-2000 or an FS-345 says at a given position is written here as literals, so a test
// shows which command the driver asks, which characters it reads and what it makes of them. The
// frames themselves, and the exchange's errors and retries, are the protocol's tests. Then the same
// through the whole link on the emulated printers, activation included: the state of the emulator's
// fiscal state, its tables read and programmed (and its state file after), the counters block read
// once, and the last Z.
#include "DonoECFTeste.h"
#include "EmuladorDaruma.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"

#include <VOZaDevice.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <Relogio.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>

using ecfteste::DonoECFTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

using D = plat::Decimal;

// Amounts are written as text, so 15.50 reaches the comparison as an exact decimal and not through
// a binary fraction.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

// The prefix of the two-byte commands that Esc builds. Those commands double as keys of the
// script, so a test and the driver must produce identical bytes.
const QByteArray ESC("\x1B");
// The three GS commands ask for status characters. Their replies are counted from 1 with the colon
// as character 1, so the first status character is number 2.
const QByteArray GSACK("\x1D\x06", 2);
const QByteArray GSENQ("\x1D\x05", 2);
const QByteArray GSFF("\x1D\xFF", 2);

QByteArray Esc(char c)
{
    return ESC + c;
}

// Ligar turns a generation into the two things the driver's branches look at, the detail memory
// flags and the version text. The numeric order of the values carries no meaning.
enum class Geracao { MFD, FS2000, FS345, FS315 };

// The driver with its exchange answered from a script.
class DarumaRoteirizada : public TVOZaECFDaruma {
public:
    using TVOZaECFDaruma::TVOZaECFDaruma;

    // Active, and identified as this generation (the fixed versions of the legacy printers).
    void Ligar(Geracao g)
    {
        // Both flags go together and are true only for the MFD. The three older printers have them
        // false and are told apart by the version text alone.
        fpMFD = fpTermica = g == Geracao::MFD;
        fsNumVersao = g == Geracao::MFD      ? QStringLiteral("010400")
                      : g == Geracao::FS2000 ? QStringLiteral("2000")
                      : g == Geracao::FS345  ? QStringLiteral("345")
                                             : QStringLiteral("315");
        // Activation is simulated by the flag, so no identification command is sent and the record
        // of commands starts empty.
        fpAtivo = true;
    }
    // Clears only the active flag. The generation stays set, which lets a test show that being
    // inactive is decided before anything is asked.
    void Desligar() { fpAtivo = false; }
    // Sets the driver's own note of a payment in progress. With it on, the FS-2000 and the FS-345
    // answer estPagamento without a command.
    void EmPagamento(bool v) { fsEmPagamento = v; }
    // The amount still to pay. The FS-2000 derives the amount paid from it: a subtotal of 100.00
    // with 30.00 left gives 70.00.
    void TotalAPagar(const D& v) { fsTotalAPagar = v; }
    // The number the driver keeps for an open receipt. While it is filled, GetNumCupom returns it
    // and asks the printer nothing.
    void CupomAberto(const QString& coo) { fsNumCupom = coo; }
    // What every document operation does to the counters block.
    void FimDeDocumento() { fsRet244.clear(); }

    // Replies by command, taken in order; the last one stays for any further asking.
    std::map<QByteArray, std::deque<QByteArray>> respostas;
    // Values by register number, without leading zeros: the command for "056" looks up key 56. An
    // empty value is a valid answer, while a missing key makes the command fail as unanswered.
    std::map<int, QByteArray> registros;
    // Every command in the order asked, recorded before its reply is looked up, so one that ends
    // in an exception is here too.
    QList<QByteArray> comandos;

    // Adds behind the replies already written for the command and does not replace them. After one
    // reply has been used it still sits at the front, so a test that wants a different answer from
    // then on must assign to respostas directly.
    void responder(const QByteArray& cmd, const QByteArray& resposta) { respostas[cmd].push_back(resposta); }

    // Takes the place of the whole exchange with the printer: the driver's code above it runs
    // unchanged, with no port and no frame. Register reads are answered from registros and the
    // rest from respostas; a command with neither throws EVOZaECFSemResposta, so an unexpected
    // question shows up at once.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override
    {
        comandos << cmd;
        // The register read is FS, R and 0xC8 followed by the number in decimal digits. The prefix
        // has three bytes, hence the mid(3) below.
        if (cmd.startsWith("\x1CR\xC8")) {
            const int n = cmd.mid(3).toInt();
            if (!registros.count(n))
                throw EVOZaECFSemResposta(QStringLiteral("registrador sem roteiro: %1").arg(n));
            // The reply repeats 0xC8 and the three digits before the value. For register 56
            // holding 1 it is the colon, 0xC8, "056", "1" and CR, so the value begins at index 5.
            return ":\xC8" + cmd.mid(3) + registros.at(n) + "\r";
        }
        auto it = respostas.find(cmd);
        if (it == respostas.end() || it->second.empty())
            throw EVOZaECFSemResposta(QStringLiteral("comando sem roteiro: ") + QString::fromLatin1(cmd.toHex(' ')));
        const QByteArray r = it->second.front();
        // The front reply is dropped only while another waits behind it. With 'x' and then '4'
        // written, the first question gets 'x' and the second and later ones get '4'.
        if (it->second.size() > 1)
            it->second.pop_front();
        return r;
    }
    // The register's value as the printer's reply carries it, trimmed.
    QByteArray RetornaInfoECF(const QString& Registrador) override
    {
        // The older printers have no information registers. Returning empty here sends nothing, so
        // their tests can still require an empty list of commands.
        if (!fpMFD)
            return {};
        // The number is padded to three digits, so "56" goes out as "056". EnviaComando is the
        // driver's own entry and ends in the scripted exchange above, which is why register reads
        // appear in comandos.
        const QByteArray r = EnviaComando("\x1CR\xC8" + Registrador.toLatin1().rightJustified(3, '0'));
        // Five characters of heading and the final CR are cut, six in all: of a 7 byte reply one
        // byte is left. The trim then removes blanks at both ends, so the blank positions at the
        // end of a table register do not reach the driver.
        return TrocaNulos(r.mid(5, r.size() - 6)).trimmed();
    }
};

// The commands asked, readably: registers as "R056", totals as "C9 00901", the rest in hexadecimal.
QStringList Nomes(const QList<QByteArray>& comandos)
{
    // Tests compare whole lists of these names, so both the order and the number of questions are
    // checked. The expected texts must keep this form, such as "1B EB" in capitals with a space
    // between bytes.
    QStringList r;
    for (const QByteArray& c : comandos) {
        if (c.startsWith("\x1CR\xC8"))
            r << QStringLiteral("R") + QString::fromLatin1(c.mid(3));
        else if (c.startsWith("\x1CR\xC9"))
            r << QStringLiteral("C9 ") + QString::fromLatin1(c.mid(3));
        else
            r << QString::fromLatin1(c.toHex(' ').toUpper());
    }
    return r;
}

// A reply: its beginning, filled with `enchimento` up to `tamanho` characters, the fields written
// at their 1-based positions, then CR.
QByteArray Resposta(const QByteArray& inicio, int tamanho, const std::vector<std::pair<int, QByteArray>>& campos,
                    char enchimento = ' ')
{
    // The padding only lengthens: an `inicio` longer than `tamanho` is kept whole. The fill
    // matters to the reader, '0' for numeric blocks and a blank for tables of descriptions.
    QByteArray r = inicio.leftJustified(tamanho, enchimento);
    for (const auto& [pos, texto] : campos) {
        // A field that runs past the end makes the reply longer. Without this, bytes between the
        // end and the field would not have the chosen fill.
        if (r.size() < pos - 1 + texto.size())
            r = r.leftJustified(pos - 1 + texto.size(), enchimento);
        // As many bytes are replaced as are written, so no later position moves. Position 7 is
        // index 6, the colon being position 1.
        r.replace(pos - 1, texto.size(), texto);
    }
    // The CR comes after the padding, so the reply has `tamanho` characters plus one. Fields
    // counted from the end depend on this.
    return r + '\r';
}

// A status reply whose characters are given from position 2 on.
QByteArray Status(const QByteArray& caracteres)
{
    // In Status("0004000") the '4' is the fourth character given and therefore character 5 of the
    // reply.
    return ":" + caracteres + "\r";
}

// One scripted driver with its owner, a temporary folder and a manual clock fixed at 20/12/2026
// 10:00. The clock is global, so the bench installs it on construction and puts the previous one
// back at the end. Benches may overlap only when the last one built is the first destroyed, as
// happens with two locals in one scope.
struct Bancada {
    explicit Bancada(Geracao g)
        : relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0))),
          anterior(plat::DefinirRelogio(&relogio)),
          dono(dir.filePath(QStringLiteral("ecf.txt"))),
          ecf(&dono)
    {
        // The owner and the driver refer to each other. The driver takes the owner in its
        // constructor, so the link back can only be made here.
        dono.driver = &ecf;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.Ligar(g);
    }
    // The clock installed is a member of this object. Left in place, the global pointer would
    // refer to a destroyed clock when the next test asks the time.
    ~Bancada() { plat::DefinirRelogio(anterior); }
    QStringList comandos() const { return Nomes(ecf.comandos); }
    // Forgets the commands recorded so far, but neither the script nor what the driver has kept. A
    // getter that then leaves the list empty has answered from memory.
    void limpar() { ecf.comandos.clear(); }

    // Members are built in this order, and the constructor relies on it: the folder before the
    // owner that takes a path in it, the clock before it is installed, and the owner before the
    // driver that receives its address. Destruction runs the other way, so the driver goes before
    // its owner.
    QTemporaryDir dir;
    plat::RelogioManual relogio;
    plat::IRelogio* anterior;
    DonoECFTeste dono;
    DarumaRoteirizada ecf;
};

// --- state -----------------------------------------------------------------------------------------------

TEST(DarumaEstado, MFDPelosRegistradores56E57EPeloStatusDoGSACK)
{
    // Register 56 the document, 57 its phase; free, the GS ACK status character 5: bit 3 blocked,
    // bit 2 Z due. A garbled character is asked again 200 ms later, three times at most.
    const struct {
        // An empty register 56 must lead to the same path as "0": no document is open and the
        // status character decides.
        const char* r56;
        const char* r57;
        // The successive answers of character 5. It stays empty where register 56 already decides,
        // and a status question would then fail because no reply is written for it. 'C' is 12,
        // with bits 3 and 2 both set, and shows that blocked comes before Z due.
        std::vector<char> status;
        TVOZaECFEstado esperado;
        // There is a wait between attempts but none after the last. Two garbled answers followed
        // by a good one take 400 ms, and so do three garbled ones.
        qint64 esperaMs;
    } casos[] = {
        {"1", "1", {}, estVenda, 0},
        {"1", "2", {}, estPagamento, 0},
        {"1", "4", {}, estPagamento, 0},
        {"1", "0", {}, estDesconhecido, 0},
        {"2", "", {}, estNaoFiscal, 0},
        {"3", "", {}, estRelatorio, 0},
        {"4", "", {}, estRelatorio, 0},
        {"0", "", {'0'}, estLivre, 0},
        {"", "", {'3'}, estLivre, 0},
        {"0", "", {'8'}, estBloqueada, 0},
        {"0", "", {'4'}, estRequerZ, 0},
        {"0", "", {'C'}, estBloqueada, 0},
        {"0", "", {'x', '4'}, estRequerZ, 200},
        {"0", "", {'x', 'x', '0'}, estLivre, 400},
        // Never read: the value 255 holds every bit.
        {"0", "", {'x', 'x', 'x'}, estBloqueada, 400},
    };
    for (const auto& c : casos) {
        Bancada b(Geracao::MFD);
        b.ecf.registros[56] = c.r56;
        b.ecf.registros[57] = c.r57;
        for (char s : c.status)
            b.ecf.responder(GSACK, Status(QByteArray("000") + s + "00"));
        // Both readings come from the clock the bench installed, so the wait is measured exactly
        // in simulated milliseconds.
        const QDateTime antes = plat::Agora();
        EXPECT_EQ(b.ecf.GetEstado(), c.esperado) << c.r56 << "/" << c.r57;
        EXPECT_EQ(antes.msecsTo(plat::Agora()), c.esperaMs) << c.r56;
        // Register 57 is asked only when register 56 says "1", and the status once for each answer
        // written. The list would show any extra attempt.
        QStringList esperados{QStringLiteral("R056")};
        if (QByteArray(c.r56) == "1")
            esperados << QStringLiteral("R057");
        for (size_t i = 0; i < c.status.size(); ++i)
            esperados << QStringLiteral("1D 06");
        EXPECT_EQ(b.comandos(), esperados) << c.r56;
    }
}

TEST(DarumaEstado, FS2000PeloEBEPeloGSENQ)
{
    const struct {
        // True stands for a payment already noted by the driver, which settles the state before
        // the printer is asked at all.
        bool emPagamento;
        char documento;  // ESC 0xEB character 7
        // Read as a hexadecimal digit: bit 2 means blocked and bit 1 that no X is due. '6' has
        // both and gives estBloqueada, '2' gives estLivre, and 'G', which is no such digit, gives
        // the same as '0'.
        char status;     // GS ENQ character 5
        TVOZaECFEstado esperado;
        // The status is asked only when character 7 is '0', no document open. Any other document
        // code in the table decides alone, including '6', which gives estDesconhecido.
        bool perguntaStatus;
    } casos[] = {
        {false, '0', '2', estLivre, true},   {false, '0', '0', estRequerX, true},
        {false, '0', '4', estBloqueada, true}, {false, '0', '6', estBloqueada, true},
        {false, '0', 'G', estRequerX, true}, {false, '1', '0', estVenda, false},
        {false, '2', '0', estRelatorio, false}, {false, '5', '0', estRelatorio, false},
        {false, '6', '0', estDesconhecido, false}, {false, '7', '0', estPagamento, false},
        {false, '9', '0', estPagamento, false}, {true, '0', '0', estPagamento, false},
    };
    for (const auto& c : casos) {
        Bancada b(Geracao::FS2000);
        b.ecf.EmPagamento(c.emPagamento);
        // Everything but character 7 is '0', so a driver that read a neighbouring position would
        // take each case for a printer with no document.
        b.ecf.responder(Esc('\xEB'), Resposta(":", 60, {{7, QByteArray(1, c.documento)}}, '0'));
        b.ecf.responder(GSENQ, Status(QByteArray("000") + c.status + "0"));
        EXPECT_EQ(b.ecf.GetEstado(), c.esperado) << c.documento << c.status;
        QStringList esperados;
        if (!c.emPagamento)
            esperados << QStringLiteral("1B EB");
        if (c.perguntaStatus)
            esperados << QStringLiteral("1D 05");
        EXPECT_EQ(b.comandos(), esperados) << c.documento << c.status;
    }
}

TEST(DarumaEstado, FS345PeloEFEPelosCaracteresDoGSFF)
{
    // GS 0xFF: character 5 bit 2 a receipt open, character 7 bit 1 blocked, character 3 bit 1 Z due,
    // character 7 bit 2 clear X due. A reply to ESC 0xEF that does not echo it counts as none.
    const QByteArray ef = ":" + Esc('\xEF');
    const struct {
        QByteArray inicio;
        // '1' is a sale and '0' or '3' a report, decided without the status. '2' and '9' leave the
        // decision to GS 0xFF.
        char documento;     // character 8
        // Written from character 2, so character 7 is the sixth one here: "0000060" puts 6 there,
        // bits 1 and 2, and blocked wins over the clear X. In "0G0G0G0" the three characters that
        // matter are no digits and count as zero, which leaves the X due.
        QByteArray status;  // GS 0xFF characters 2..8
        TVOZaECFEstado esperado;
    } casos[] = {
        {ef, '1', "0000000", estVenda},
        {ef, '0', "0000000", estRelatorio},
        {ef, '3', "0000000", estRelatorio},
        {ef, '2', "0000000", estRequerX},
        {ef, '2', "0000040", estLivre},
        {ef, '9', "0004000", estVenda},
        {ef, '9', "0000060", estBloqueada},
        {ef, '9', "0200040", estRequerZ},
        {ef, '9', "0G0G0G0", estRequerX},
        {":", '1', "0000040", estLivre},
    };
    for (const auto& c : casos) {
        Bancada b(Geracao::FS345);
        // In the last case `inicio` is only the colon. The '1' still sits at character 8, but
        // without the echo it must not be taken as a sale, and the status gives estLivre.
        b.ecf.responder(Esc('\xEF'), Resposta(c.inicio, 60, {{8, QByteArray(1, c.documento)}}, '0'));
        b.ecf.responder(GSFF, Status(c.status));
        EXPECT_EQ(b.ecf.GetEstado(), c.esperado) << c.documento << c.status.constData();
    }
    // Nothing is scripted for this bench, so any question would throw. The payment has to be known
    // from the driver's own note.
    Bancada b(Geracao::FS345);
    b.ecf.EmPagamento(true);
    EXPECT_EQ(b.ecf.GetEstado(), estPagamento);
    EXPECT_TRUE(b.comandos().isEmpty());
}

TEST(DarumaEstado, InativaNaoPerguntaNada)
{
    // No register has a value here: a single question would raise EVOZaECFSemResposta before the
    // state came back.
    Bancada b(Geracao::MFD);
    b.ecf.Desligar();
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(b.comandos().isEmpty());
}

TEST(DarumaEstado, GavetaEPoucoPapelPelosBitsDeCadaGeracao)
{
    // Drawer: character 2 bit 3. Paper low: FS-2000 character 3 bits 0 or 1; the others character 3
    // bit 0 or character 2 bit 0.
    const struct {
        Geracao g;
        // For example "910" on the FS-345: character 2 is 9, that is bits 3 and 0, so it reports
        // both the open drawer and the low paper. "020" has bit 1 of character 3, which counts on
        // the FS-2000 and not on the FS-345.
        QByteArray status;  // characters 2..
        bool gaveta, pouco;
    } casos[] = {
        {Geracao::FS2000, "000", false, false}, {Geracao::FS2000, "800", true, false},
        {Geracao::FS2000, "020", false, true},  {Geracao::FS2000, "110", false, true},
        {Geracao::FS345, "100", false, true},   {Geracao::FS345, "020", false, false},
        {Geracao::FS345, "910", true, true},    {Geracao::MFD, "010", false, true},
        {Geracao::MFD, "X0Z", false, false},
    };
    for (const auto& c : casos) {
        Bancada b(c.g);
        // The FS-2000 is asked with GS ENQ and the others with GS 0xFF. Scripting only the right
        // one makes the wrong question fail.
        const QByteArray consulta = c.g == Geracao::FS2000 ? GSENQ : GSFF;
        b.ecf.responder(consulta, Status(c.status));
        EXPECT_EQ(b.ecf.GetGavetaAberta(), c.gaveta) << c.status.constData();
        EXPECT_EQ(b.ecf.GetPoucoPapel(), c.pouco) << c.status.constData();
        // Two identical questions: the status is not kept between the getters, since the drawer
        // and the paper can change at any moment.
        EXPECT_EQ(b.ecf.comandos, (QList<QByteArray>{consulta, consulta}));
    }
}

TEST(DarumaEstado, HorarioVeraoArredondaEDescontoISSQN)
{
    {
        Bancada b(Geracao::MFD);
        b.ecf.registros[108] = "1";
        b.ecf.registros[109] = "0";
        EXPECT_TRUE(b.ecf.GetHorarioVerao());
        EXPECT_FALSE(b.ecf.GetParamDescontoISSQN());
        // Truncates, without asking.
        EXPECT_FALSE(b.ecf.GetArredonda());
        // Two questions for three getters, because the rounding of this generation is answered
        // without the printer.
        EXPECT_EQ(b.comandos(), (QStringList{"R108", "R109"}));
    }
    {
        Bancada b(Geracao::FS2000);
        b.ecf.responder(Esc('\xE5'), Resposta(":", 10, {{9, "1"}}, '0'));
        EXPECT_TRUE(b.ecf.GetHorarioVerao());
        EXPECT_FALSE(b.ecf.GetArredonda());
        EXPECT_FALSE(b.ecf.GetParamDescontoISSQN());
        // Only the summer time is asked. The other two answers are fixed for the FS-2000, and the
        // single command in the list proves it.
        EXPECT_EQ(b.comandos(), QStringList{"1B E5"});
    }
    {
        // Summer time in character 7, rounding in 6, which is read once.
        Bancada b(Geracao::FS345);
        // Character 9 is also '1', the place where the FS-2000 keeps the summer time. The FS-345
        // must still answer false, because it reads character 7, which is '0'.
        b.ecf.responder(Esc('\xE5'), Resposta(":", 10, {{6, "1"}, {9, "1"}}, '0'));
        EXPECT_FALSE(b.ecf.GetHorarioVerao());
        EXPECT_TRUE(b.ecf.GetArredonda());
        EXPECT_TRUE(b.ecf.GetArredonda());
        // One question belongs to the summer time and one to the first reading of the rounding.
        // The second GetArredonda is answered from what was kept.
        EXPECT_EQ(b.comandos(), (QStringList{"1B E5", "1B E5"}));
    }
}

TEST(DarumaEstado, NumCupomPorGeracao)
{
    {
        // "2": the receipt being closed already counts the next number.
        const struct {
            // Character 8 of the reply, with the number in the six characters after it. Only phase
            // '2' takes one off, 000124 giving 000123, and a number already at zero stays 000000
            // and does not go negative.
            char fase;
            QByteArray numero;
            const char* esperado;
        } casos[] = {{'2', "000124", "000123"}, {'1', "000124", "000124"}, {'2', "000000", "000000"}};
        for (const auto& c : casos) {
            Bancada b(Geracao::FS345);
            b.ecf.responder(Esc('\xEF'),
                            Resposta(":" + Esc('\xEF'), 60, {{8, QByteArray(1, c.fase)}, {9, c.numero}}, '0'));
            EXPECT_EQ(b.ecf.GetNumCupom(), QLatin1String(c.esperado)) << c.fase;
            // On the FS-345 both getters answer from the same field, so GetNumCCF gets the same
            // correction as GetNumCupom.
            EXPECT_EQ(b.ecf.GetNumCCF(), QLatin1String(c.esperado)) << c.fase;
        }
    }
    {
        Bancada b(Geracao::FS2000);
        // The two fields touch: six digits of the number from 8 to 13, then three of the last item
        // from 14. "012" must come back as the integer 12.
        b.ecf.responder(Esc('\xEB'), Resposta(":", 60, {{8, "004567"}, {14, "012"}}, '0'));
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("004567"));
        EXPECT_EQ(b.ecf.GetNumUltItem(), 12);
        // From here the number differs from the printer's 004567, so the test can tell which
        // source the getter used.
        b.ecf.CupomAberto(QStringLiteral("004568"));
        b.limpar();
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("004568"));
        EXPECT_TRUE(b.comandos().isEmpty());
    }
    {
        Bancada b(Geracao::MFD);
        b.ecf.registros[26] = "000321";
        b.ecf.registros[30] = "000100";
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000321"));
        EXPECT_EQ(b.ecf.GetNumCCF(), QStringLiteral("000100"));
        // The blanks around the number check that the kept value is trimmed before it is returned.
        b.ecf.CupomAberto(QStringLiteral(" 000322 "));
        b.limpar();
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000322"));
        EXPECT_TRUE(b.comandos().isEmpty());
    }
}

TEST(DarumaEstado, IdentidadeEDatasPorGeracao)
{
    {
        Bancada b(Geracao::MFD);
        // Full dates are day, month, four digits of the year, then hours, minutes and seconds, so
        // "20122026103015" is 20/12/2026 10:30:15. A date alone is the first 8 digits and is
        // returned at midnight. Register 92 carries a label and blanks before the number, which
        // GetIM must remove.
        b.ecf.registros = {{66, "20122026103015"}, {85, "15032010080000"}, {70, "19122026"}, {154, "19122026235900"},
                           {107, "0007"}, {129, "0003"}, {78, "DR0311BR000000123456"}, {77, "MFD000123"},
                           {81, "FS700 MACH"}, {90, "12345678000195"}, {91, "123456789110"},
                           {92, "IM:  0012345678901234567"}, {94, "02"}, {25, "0123"}, {27, "000041"}};
        EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 30, 15)));
        EXPECT_EQ(b.ecf.GetDataHoraSB(), QDateTime(QDate(2010, 3, 15), QTime(8, 0)));
        EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2026, 12, 19), QTime(0, 0)));
        EXPECT_EQ(b.ecf.GetDataHoraUltimaReducaoZ(), QDateTime(QDate(2026, 12, 19), QTime(23, 59)));
        EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("DR0311BR000000123456"));
        EXPECT_EQ(b.ecf.GetNumSerieMFD(), QStringLiteral("MFD000123"));
        EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12345678000195"));
        EXPECT_EQ(b.ecf.GetIE(), QStringLiteral("123456789110"));
        EXPECT_EQ(b.ecf.GetIM(), QStringLiteral("0012345678901234567"));
        EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("02"));
        EXPECT_EQ(b.ecf.GetNumReducoesZRestantes(), QStringLiteral("0123"));
        // The register holds the last COO of the day before.
        EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("000042"));
        // Kept until the next activation.
        for (int i = 0; i < 2; ++i) {
            // Asked twice in a row so that the counts below can tell a kept value from a repeated
            // read.
            EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("0007"));
            EXPECT_EQ(b.ecf.GetNumLoja(), QStringLiteral("0003"));
            EXPECT_EQ(b.ecf.GetSubModeloECF(), QStringLiteral("FS700 MACH"));
        }
        // Each count covers two calls of the getter, so 1 means that the second call asked
        // nothing.
        EXPECT_EQ(b.comandos().count(QStringLiteral("R107")), 1);
        EXPECT_EQ(b.comandos().count(QStringLiteral("R081")), 1);

        // The printer's "no day open", and a date that is none.
        b.ecf.registros[70] = "01012000";
        EXPECT_FALSE(b.ecf.GetDataMovimento().isValid());
        // Day 32 of month 13. The getter must return an invalid date and not throw or roll over
        // into another month.
        b.ecf.registros[66] = "32132026103015";
        EXPECT_FALSE(b.ecf.GetDataHora().isValid());
    }
    {
        // The 12 characters before the final CR, the century from the computer's year.
        Bancada b(Geracao::FS345);
        // The XX at the front shows that the date is taken from the end: the 12 characters before
        // the CR are 201226103015. The year 26 becomes 2026 with the clock fixed in that year.
        b.ecf.responder(Esc('\xE6'), ":XX201226103015\r");
        b.ecf.responder(Esc('\xDD'), ":150310080000\r");
        b.ecf.responder(Esc('\xFA'), ":191226\r");
        // The same reply serves two generations: the FS-345 takes 8 characters after the V, and
        // the FS-315 further down only 6, 123456.
        b.ecf.responder(Esc('\xEC'), ":V12345678XX\r");
        b.ecf.responder(Esc('\xEF'), Resposta(":" + Esc('\xEF'), 60, {{4, "0005"}}, '0'));
        // The three fields have fixed widths of 18, 15 and 15 characters. The blanks at their ends
        // are part of what the getters return on this generation, as the expected values show.
        b.ecf.responder(Esc('\xFB') + "00", Resposta(":", 70, {{7, "12.345.678/0001-95"}, {30, "123456789110   "},
                                                                {56, "IM0001         "}}));
        b.ecf.responder(Esc('\xE8'), Resposta(":KESTRUNOVA LTDA", 145, {}));
        // Records 01 and 02 answer with their own number and 03 does not. The driver walks the
        // records in order, stops at 03 and takes the one before it, 02.
        b.ecf.responder(Esc('\xFB') + "01", ":01XXXX\r");
        b.ecf.responder(Esc('\xFB') + "02", ":02XXXX\r");
        b.ecf.responder(Esc('\xFB') + "03", ":??\r");
        EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 30, 15)));
        EXPECT_EQ(b.ecf.GetDataHoraSB(), QDateTime(QDate(2010, 3, 15), QTime(8, 0)));
        EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2026, 12, 19), QTime(0, 0)));
        EXPECT_FALSE(b.ecf.GetDataHoraUltimaReducaoZ().isValid());
        EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("12345678"));
        EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("0005"));
        EXPECT_EQ(b.ecf.GetNumLoja(), QStringLiteral("001"));
        EXPECT_EQ(b.ecf.GetCNPJ(), QStringLiteral("12.345.678/0001-95"));
        EXPECT_EQ(b.ecf.GetIE(), QStringLiteral("123456789110   "));
        EXPECT_EQ(b.ecf.GetIM(), QStringLiteral("IM0001         "));
        // The reply is 145 characters before the CR. Without the colon 144 are left, and the
        // heading text is returned with its padding.
        EXPECT_EQ(b.ecf.GetCliche(), QByteArray("KESTRUNOVA LTDA").leftJustified(144));
        // The first unwritten user record follows the current user; kept.
        EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("02"));
        b.limpar();
        EXPECT_EQ(b.ecf.GetUsuarioAtual(), QStringLiteral("02"));
        EXPECT_TRUE(b.comandos().isEmpty());
        EXPECT_EQ(b.ecf.GetNumGRG(), QStringLiteral("0"));
        EXPECT_TRUE(b.ecf.GetNumSerieMFD().isEmpty());
        EXPECT_TRUE(b.ecf.GetNumReducoesZRestantes().isEmpty());
    }
    {
        // The FS-315 has none of the newer replies: nothing is asked for them.
        Bancada b(Geracao::FS315);
        b.ecf.responder(Esc('\xEC'), ":V12345678XX\r");
        // Shows that the FS-315 does answer ESC 0xEC. The getters below must be silent because the
        // generation lacks the reply, not because the bench is dead.
        EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("123456"));
        b.limpar();
        EXPECT_TRUE(b.ecf.GetCNPJ().isEmpty());
        EXPECT_TRUE(b.ecf.GetCliche().isEmpty());
        EXPECT_TRUE(b.ecf.GetUsuarioAtual().isEmpty());
        EXPECT_FALSE(b.ecf.GetDataMovimento().isValid());
        EXPECT_EQ(b.ecf.GetTotalDescontos(), D(0));
        EXPECT_TRUE(b.comandos().isEmpty());
    }
    {
        Bancada b(Geracao::FS2000);
        b.ecf.responder(Esc('\xE9'), Resposta(":", 40, {{17, "20001234"}, {29, "0009"}}, '0'));
        EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("20001234"));
        EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("0009"));
        // On the FS-2000 the first COO of the day comes ready in the reply, 000101, and is
        // returned as it is. The MFD above had to add 1 to its register.
        b.ecf.responder(Esc('\xED'), Resposta(":", 60, {{7, "000101"}, {19, "000055"}, {49, "000004"}, {55, "000033"}}, '0'));
        EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("000101"));
        EXPECT_EQ(b.ecf.GetNumGNF(), QStringLiteral("000055"));
        EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("000033"));
        // The restarts are read once.
        EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("000004"));
        b.limpar();
        EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("000004"));
        EXPECT_TRUE(b.comandos().isEmpty());
    }
}

TEST(DarumaEstado, BlocoDeContadoresLidoUmaVezPorDocumento)
{
    const QByteArray f4 = ":" + Esc('\xF4');
    // The counters at 38 and 42 have 4 digits, while those at 4 and 16 have 6, and the getters
    // keep the zeros. The change at 274 is 14 digits in hundredths: 1550 is 15.50.
    const QByteArray bloco = Resposta(f4, 290, {{4, "000101"}, {16, "000055"}, {38, "0004"}, {42, "0033"},
                                                {274, "00000000001550"}}, '0');
    Bancada b(Geracao::FS345);
    b.ecf.responder(Esc('\xF4'), bloco);
    EXPECT_EQ(b.ecf.GetNumCOOInicial(), QStringLiteral("000101"));
    EXPECT_EQ(b.ecf.GetNumGNF(), QStringLiteral("000055"));
    EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("0004"));
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0033"));
    EXPECT_EQ(b.ecf.GetTotalTroco(), d(u"15.50"));
    // The kept reply is returned whole, heading and CR included, since the getters above count
    // their positions on it.
    EXPECT_EQ(b.ecf.LeRet244(), bloco);
    // Six readings, one command: the first getter fills fsRet244 and the others cut their fields
    // out of it.
    EXPECT_EQ(b.comandos(), QStringList{"1B F4"});

    // After a document the block is read again, and shows it.
    b.ecf.respostas[Esc('\xF4')] = {Resposta(f4, 290, {{42, "0034"}}, '0')};
    b.ecf.FimDeDocumento();
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0034"));
    // The new block has only zeros at position 38. Getting 0000 shows that nothing of the old
    // block, where it was 0004, was left over.
    EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("0000"));
    EXPECT_EQ(b.comandos(), (QStringList{"1B F4", "1B F4"}));

    // A reply that is not the block is kept as none, and asked for again next time.
    Bancada o(Geracao::FS2000);
    // The amount is in the right place, but the heading lacks the echo of ESC 0xF4, so the 15.50
    // must not be read.
    o.ecf.responder(Esc('\xF4'), Resposta(":", 290, {{274, "00000000001550"}}, '0'));
    EXPECT_EQ(o.ecf.GetTotalTroco(), D(0));
    EXPECT_TRUE(o.ecf.LeRet244().isEmpty());
    // Two readings, two questions. Had the bad reply been kept, the second one would have found it
    // and asked nothing.
    EXPECT_EQ(o.comandos(), (QStringList{"1B F4", "1B F4"}));
}

TEST(DarumaEstado, TotaisPorGeracao)
{
    {
        Bancada b(Geracao::MFD);
        // The values are hundredths whatever their number of digits: "000000012345" is 123.45 and
        // "1" is 0.01. Registers 14 to 19 hold 1 to 6, a different amount for each getter, so two
        // swapped registers would be noticed.
        b.ecf.registros = {{47, "000000012345"}, {48, "5000"}, {1, "000000000100000"}, {2, "000000000090000"},
                           {11, "150"}, {12, "x"}, {13, "200"}, {7, "0250"}, {14, "1"}, {15, "2"}, {16, "3"},
                           {17, "4"}, {18, "5"}, {19, "6"}};
        EXPECT_EQ(b.ecf.GetSubtotal(), d(u"123.45"));
        EXPECT_EQ(b.ecf.GetTotalPago(), d(u"50.00"));
        EXPECT_EQ(b.ecf.GetGrandeTotal(), d(u"1000.00"));
        // Register 1 less register 2, the running total now and at the start of the day: 1000.00 -
        // 900.00 = 100.00.
        EXPECT_EQ(b.ecf.GetVendaBruta(), d(u"100.00"));
        EXPECT_EQ(b.ecf.GetTotalDescontos(), d(u"1.50"));
        // Not a number: 0.
        EXPECT_EQ(b.ecf.GetTotalAcrescimos(), D(0));
        EXPECT_EQ(b.ecf.GetTotalCancelamentos(), d(u"2.00"));
        EXPECT_EQ(b.ecf.GetTotalTroco(), d(u"2.50"));
        EXPECT_EQ(b.ecf.GetTotalDescontosISSQN(), d(u"0.01"));
        EXPECT_EQ(b.ecf.GetTotalAcrescimosISSQN(), d(u"0.02"));
        EXPECT_EQ(b.ecf.GetTotalCancelamentosISSQN(), d(u"0.03"));
        EXPECT_EQ(b.ecf.GetTotalDescontosOPNF(), d(u"0.04"));
        EXPECT_EQ(b.ecf.GetTotalAcrescimosOPNF(), d(u"0.05"));
        EXPECT_EQ(b.ecf.GetTotalCancelamentosOPNF(), d(u"0.06"));
    }
    {
        // Paid so far: the subtotal less what is still to pay; nothing before a subtotal.
        Bancada b(Geracao::FS2000);
        // The subtotal is the 12 digits from 29, 100.00, and the grand total the 18 digits from
        // 41, 5000.00. ESC 0xEC has the earlier grand total of 4000.00, which leaves gross sales
        // of 1000.00.
        b.ecf.responder(Esc('\xEB'), Resposta(":", 60, {{29, "000000010000"}, {41, "000000000000500000"}}, '0'));
        b.ecf.responder(Esc('\xEC'), Resposta(":", 30, {{7, "000000000000400000"}}, '0'));
        EXPECT_EQ(b.ecf.GetTotalPago(), D(0));
        // With nothing noted as still to pay, the answer is 0 without a question, although a reply
        // is written and could have been read.
        EXPECT_TRUE(b.comandos().isEmpty());
        b.ecf.TotalAPagar(d(u"30.00"));
        EXPECT_EQ(b.ecf.GetTotalPago(), d(u"70.00"));
        EXPECT_EQ(b.ecf.GetGrandeTotal(), d(u"5000.00"));
        EXPECT_EQ(b.ecf.GetVendaBruta(), d(u"1000.00"));
        EXPECT_EQ(b.ecf.GetTotalDescontos(), D(0));
    }
    {
        const QByteArray ef = ":" + Esc('\xEF');
        Bancada b(Geracao::FS345);
        // Here the subtotal has 14 digits from 29 and the grand total 18 digits from 43, two
        // positions further on than on the FS-2000.
        b.ecf.responder(Esc('\xEF'), Resposta(ef, 60, {{29, "00000000004500"}, {43, "000000000000200000"}}, '0'));
        // The grand total at 4 is the earlier one, 1500.00, and taken from 2000.00 it gives sales
        // of 500.00. The totals after it have 14 digits each, and the increases stand apart at
        // 316.
        b.ecf.responder(Esc('\xF0'), Resposta(":" + Esc('\xF0'), 340, {{4, "000000000000150000"},
                                                                       {22, "00000000000100"},
                                                                       {36, "00000000000200"},
                                                                       {50, "00000000000300"},
                                                                       {64, "00000000000400"},
                                                                       {78, "00000000000500"},
                                                                       {316, "00000000000600"}}, '0'));
        EXPECT_EQ(b.ecf.GetSubtotal(), d(u"45.00"));
        EXPECT_EQ(b.ecf.GetGrandeTotal(), d(u"2000.00"));
        EXPECT_EQ(b.ecf.GetVendaBruta(), d(u"500.00"));
        EXPECT_EQ(b.ecf.GetTotalDescontos(), d(u"1.00"));
        EXPECT_EQ(b.ecf.GetTotalCancelamentos(), d(u"2.00"));
        EXPECT_EQ(b.ecf.GetTotalIsencao(), d(u"3.00"));
        EXPECT_EQ(b.ecf.GetTotalNaoTributado(), d(u"4.00"));
        EXPECT_EQ(b.ecf.GetTotalSubstituicaoTributaria(), d(u"5.00"));
        EXPECT_EQ(b.ecf.GetTotalAcrescimos(), d(u"6.00"));
        EXPECT_EQ(b.ecf.GetTotalDescontosISSQN(), D(0));
    }
    {
        // The older FS-345 replies keep the subtotal further on.
        Bancada b(Geracao::FS315);
        // The FS-315 keeps the subtotal at 31 instead of 29. The field runs to 51, and the 4500 in
        // its last digits is 45.00.
        b.ecf.responder(Esc('\xEF'), Resposta(":" + Esc('\xEF'), 60, {{31, "000000000000000004500"}}, '0'));
        EXPECT_EQ(b.ecf.GetSubtotal(), d(u"45.00"));
    }
}

// --- tables ----------------------------------------------------------------------------------------------

// Register 125: 16 fields of type and rate in hundredths; second byte 0xFF unprogrammed.
QByteArray Taxas(const std::vector<QByteArray>& campos)
{
    // "01800" is type 0, shown as T, with a rate of 18.00, and "10500" is type 1, shown as S, with
    // 5.00. Fewer than 16 fields may be given, and the value is then simply shorter.
    QByteArray r;
    for (const QByteArray& c : campos)
        r += c;
    return r;
}

// The position still takes its five bytes. Without them the fields behind it would move forward
// and receive the wrong number.
const QByteArray NaoProg("0\xFF\xFF\xFF\xFF", 5);

QStringList Aliquotas(TVOZaECFDaruma& ecf)
{
    // Gives one text per rate with index, percentage and type, so a whole list is compared at
    // once. Aliquotas() loads the table by itself on first use.
    QStringList r;
    for (const auto& a : *ecf.Aliquotas())
        r << a->Indice + QLatin1Char(' ') + a->Aliquota.paraTextoBrasil(2) + QLatin1Char(' ') + a->Tipo();
    return r;
}

TEST(DarumaTabelas, AliquotasDoRegistro125)
{
    const QByteArray zero("00000");
    const struct {
        // In the third case the fifth field, "0xx00", is not a number and counts as zero. It comes
        // after the last rate above 0, at position 4, and is left out.
        std::vector<QByteArray> campos;
        QStringList esperadas;
    } casos[] = {
        // The last rate above 0 is at 4: up to it every programmed field, zero rates included.
        {{"01800", zero, NaoProg, "10500", zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero},
         {"01 18,00 T", "02 0,00 T", "04 5,00 S"}},
        // None above 0: all sixteen looked at.
        {{zero, NaoProg, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, "10000"},
         {"01 0,00 T", "03 0,00 T", "04 0,00 T", "05 0,00 T", "06 0,00 T", "07 0,00 T", "08 0,00 T", "09 0,00 T",
          "10 0,00 T", "11 0,00 T", "12 0,00 T", "13 0,00 T", "14 0,00 T", "15 0,00 T", "16 0,00 S"}},
        {{"01200", "01700", "01800", "10200", "0xx00"}, {"01 12,00 T", "02 17,00 T", "03 18,00 T", "04 2,00 S"}},
    };
    for (const auto& c : casos) {
        Bancada b(Geracao::MFD);
        b.ecf.registros[125] = Taxas(c.campos);
        b.ecf.CarregaAliquotas();
        EXPECT_EQ(Aliquotas(b.ecf), c.esperadas);
    }
}

TEST(DarumaTabelas, TotaisDasAliquotasPelaPosicaoDeCada)
{
    // Register 3: 13 digits per position, then the twelve non-taxed totalizers from character 209.
    Bancada b(Geracao::MFD);
    // The rates are at positions 1 and 3, with an unprogrammed one between. The list has two
    // entries, so an entry's place in the list and its position in the register differ.
    b.ecf.registros[125] = Taxas({"01800", NaoProg, "10500"});
    QByteArray r3;
    // Position i holds i times 1.00. The second rate of the list must therefore show 3.00; a 2.00
    // would mean that it was read by its place in the list.
    for (int i = 1; i <= 16; ++i)
        r3 += QByteArray::number(i * 100).rightJustified(13, '0');
    // The first 16 positions take 208 characters, so these begin at 209. Each holds its own number
    // in hundredths, and a pair shows its members in the sum: I1 and I2 are the third and fourth,
    // 0.03 + 0.04 = 0.07.
    for (int i = 1; i <= 12; ++i)
        r3 += QByteArray::number(i).rightJustified(13, '0');
    b.ecf.registros[3] = r3;
    b.ecf.LerTotaisAliquota();
    ASSERT_EQ(b.ecf.Aliquotas()->Count(), 2);
    EXPECT_EQ(b.ecf.Aliquotas()->GetObject(0)->Total, d(u"1.00"));
    EXPECT_EQ(b.ecf.Aliquotas()->GetObject(1)->Total, d(u"3.00"));

    // F1 + F2, I1 + I2, N1 + N2, then the ISSQN ones.
    EXPECT_EQ(b.ecf.GetTotalSubstituicaoTributaria(), d(u"0.03"));
    EXPECT_EQ(b.ecf.GetTotalIsencao(), d(u"0.07"));
    EXPECT_EQ(b.ecf.GetTotalNaoTributado(), d(u"0.11"));
    EXPECT_EQ(b.ecf.GetTotalSubstituicaoTributariaISSQN(), d(u"0.15"));
    EXPECT_EQ(b.ecf.GetTotalIsencaoISSQN(), d(u"0.19"));
    EXPECT_EQ(b.ecf.GetTotalNaoTributadoISSQN(), d(u"0.23"));
    // The list must keep the register's order, the six ICMS entries before the six ISSQN ones. The
    // type is the last letter of each text.
    QStringList indices;
    for (const auto& t : *b.ecf.TotalizadoresNaoTributados())
        indices << t->Indice + t->Tipo();
    EXPECT_EQ(indices, (QStringList{"F1T", "F2T", "I1T", "I2T", "N1T", "N2T", "FS1S", "FS2S", "IS1S", "IS2S",
                                    "NS1S", "NS2S"}));
}

TEST(DarumaTabelas, AliquotasDoE7NasImpressorasAntigas)
{
    {
        // Without the first 2 characters and the last one; the letter names it, a small one ISSQN.
        Bancada b(Geracao::FS345);
        // After the cut the reply falls into groups of five: A1800, b0500, C--00 and D0700. The
        // third has no number and is skipped, and D keeps its own letter instead of moving up to
        // C.
        b.ecf.responder(Esc('\xE7'), ":XA1800b0500C--00D0700\r");
        b.ecf.CarregaAliquotas();
        EXPECT_EQ(Aliquotas(b.ecf), (QStringList{"TA 18,00 T", "TB 5,00 S", "TD 7,00 T"}));
    }
    {
        // The FS-2000: the rate first in each group, 3 characters at the end left out.
        Bancada b(Geracao::FS2000);
        // Here the groups are 1800a, 1200b, "--  c" and 0700d. The index takes the first character
        // of the group, a digit of the rate, so 18.00 and 12.00 both become T1.
        b.ecf.responder(Esc('\xE7'), ":X1800a1200b--  c0700dZZ\r");
        b.ecf.CarregaAliquotas();
        EXPECT_EQ(Aliquotas(b.ecf), (QStringList{"T1 18,00 T", "T1 12,00 T", "T0 7,00 T"}));
    }
}

TEST(DarumaTabelas, CodigosDaImpressoraParaAliquotasETotalizadores)
{
    const struct {
        Geracao g;
        // What the caller passes. The driver accepts either case and with or without the zero, and
        // rewrites it as the printer's own code: on the MFD the 16 rates are 01 to 16 and the
        // twelve non-taxed totalizers follow as 17 to 28.
        const char* codigo;
        const char* esperado;
        // Tells a rate found in the table from a code that was only translated. "T02" becomes "02"
        // although no such rate is programmed, and the exempt and substituted codes have no entry
        // of their own.
        bool achada;
    } casos[] = {
        {Geracao::MFD, "T1", "01", true},    {Geracao::MFD, "t01", "01", true},   {Geracao::MFD, "T02", "02", false},
        {Geracao::MFD, "F1", "17", false},   {Geracao::MFD, "F2", "18", false},   {Geracao::MFD, "I1", "19", false},
        {Geracao::MFD, "I2", "20", false},   {Geracao::MFD, "N1", "21", false},   {Geracao::MFD, "N2", "22", false},
        {Geracao::MFD, "FS1", "23", false},  {Geracao::MFD, "FS2", "24", false},  {Geracao::MFD, "IS1", "25", false},
        {Geracao::MFD, "IS2", "26", false},  {Geracao::MFD, "NS1", "27", false},  {Geracao::MFD, "NS2", "28", false},
        {Geracao::MFD, "FF", "17", false},   {Geracao::MFD, "II", "19", false},   {Geracao::MFD, "NN", "21", false},
        {Geracao::MFD, "SFF", "23", false},  {Geracao::FS345, "TA", "TA", true},  {Geracao::FS345, "ta", "TA", true},
        {Geracao::FS345, "F1", "F ", false}, {Geracao::FS345, "II", "I ", false}, {Geracao::FS345, "NN", "N ", false},
    };
    for (const auto& c : casos) {
        Bancada b(c.g);
        b.ecf.registros[125] = Taxas({"01800"});
        b.ecf.responder(Esc('\xE7'), ":XA1800\r");
        // A named variable, because AchaICMSAliquota changes the code it is given and the test
        // checks the result afterwards.
        QString codigo = QLatin1String(c.codigo);
        TVOZaECFAliquota* a = b.ecf.AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, QLatin1String(c.esperado)) << c.codigo;
        EXPECT_EQ(a != nullptr, c.achada) << c.codigo;
    }
}

// The FS-345's ESC 0xEE: vouchers at 22 (22 each), linked-receipt vouchers at 374 (21 each),
// payment methods at 710 (18 each: the linked flag, then the description).
QByteArray TabelaEE(const std::map<int, QByteArray>& pagamentos, const std::map<int, QByteArray>& comprovantes,
                    const std::map<int, QByteArray>& vinculados)
{
    // The maps are keyed by the 1-based position of the entry, so a missing key leaves a blank
    // entry there. The three groups hold 16 entries and touch: 22 + 16 × 22 = 374 and 374 + 16 ×
    // 21 = 710.
    std::vector<std::pair<int, QByteArray>> campos;
    for (const auto& [i, e] : comprovantes)
        campos.push_back({22 + 22 * (i - 1), e.leftJustified(22)});
    for (const auto& [i, e] : vinculados)
        campos.push_back({374 + 21 * (i - 1), e.leftJustified(21)});
    for (const auto& [i, e] : pagamentos)
        campos.push_back({710 + 18 * (i - 1), e.leftJustified(18)});
    // The last payment method ends at 710 + 16 × 18 - 1 = 997, the length given here.
    return Resposta(":", 997, campos);
}

template <class Lista>
QStringList Entradas(Lista* lista)
{
    // Works for payment methods and for both voucher lists, since their entries share the three
    // members used. The final V marks an entry that allows linked receipts.
    QStringList r;
    for (const auto& e : *lista)
        r << e->Indice + QLatin1Char(' ') + e->Descricao + (e->PermiteVinculado ? QStringLiteral(" V") : QString());
    return r;
}

TEST(DarumaTabelas, FS345PagamentosComONomePadraoDeixadosDeFora)
{
    const struct {
        // The third position varies while the others stay. An entry is left out only when it
        // carries the default name of its own position, in any case and with blanks around it:
        // TIPO C goes at position C, but stays at D, and TIPO D stays at C.
        QByteArray entrada3;
        QStringList esperadas;
    } casos[] = {
        {" PAGAMENTO TIPO C", {"A DINHEIRO", "B CARTAO V", "D PAGAMENTO TIPO C"}},
        {" pagamento tipo c", {"A DINHEIRO", "B CARTAO V", "D PAGAMENTO TIPO C"}},
        {" Pagamento Tipo C ", {"A DINHEIRO", "B CARTAO V", "D PAGAMENTO TIPO C"}},
        {"VCHEQUE", {"A DINHEIRO", "B CARTAO V", "C CHEQUE V", "D PAGAMENTO TIPO C"}},
        {" PAGAMENTO TIPO D", {"A DINHEIRO", "B CARTAO V", "C PAGAMENTO TIPO D", "D PAGAMENTO TIPO C"}},
    };
    for (const auto& c : casos) {
        Bancada b(Geracao::FS345);
        // The skipped entries keep their letters unused: the fifth starts with 0xFF after the flag
        // and the sixth has its default name F. In the same way the voucher after the unprogrammed
        // second one is C, and the linked one at position 4 is D.
        b.ecf.responder(Esc('\xEE'), TabelaEE({{1, " DINHEIRO"}, {2, "VCARTAO"}, {3, c.entrada3},
                                               {4, " PAGAMENTO TIPO C"}, {5, QByteArray("V\xFF", 2)},
                                               {6, " PAGAMENTO TIPO F"}},
                                              {{1, " SANGRIA"}, {2, QByteArray(" \xFF", 2)}, {3, " SUPRIMENTO"}},
                                              {{1, "CARTAO"}, {2, QByteArray("C\xFF", 2)}, {4, "TICKET"}}));
        EXPECT_EQ(Entradas(b.ecf.FormasPagamento()), c.esperadas) << c.entrada3.constData();
        EXPECT_EQ(Entradas(b.ecf.ComprovantesNaoFiscais()), (QStringList{"A SANGRIA", "C SUPRIMENTO"}));
        EXPECT_EQ(Entradas(b.ecf.GetComprovantesNaoFiscaisVinculado()), (QStringList{"A CARTAO V", "D TICKET V"}));
        // A search by description ignores case and blanks, while the one by index below is exact:
        // "A" finds the entry and "a" gives null.
        EXPECT_EQ(b.ecf.AchaCNFVincDescricao(QStringLiteral(" ticket "))->Indice, QStringLiteral("D"));
        EXPECT_EQ(b.ecf.AchaCNFVincIndice(QStringLiteral("A"))->Descricao, QStringLiteral("CARTAO"));
        EXPECT_EQ(b.ecf.AchaCNFVincIndice(QStringLiteral("a")), nullptr);
        // All three from one reply.
        EXPECT_EQ(b.comandos(), QStringList{"1B EE"});
    }
}

TEST(DarumaTabelas, FS2000PagamentosAcimaDe16EmDiante51)
{
    // Vouchers start at 33 and payment methods at 721, 22 characters each. The method at offset 16
    // is the seventeenth and gets index 51, and the one at offset 31 gets 51 + 15 = 66. The third
    // has the flag but no description and is left out.
    std::vector<std::pair<int, QByteArray>> campos = {
        {33, QByteArray("SANGRIA").leftJustified(22)},
        {33 + 22, QByteArray("S\xFF", 2)},
        {33 + 44, QByteArray("SUPRIMENTO").leftJustified(22)},
        {721, QByteArray(" DINHEIRO").leftJustified(22)},
        {721 + 22, QByteArray("VCARTAO").leftJustified(22)},
        {721 + 22 * 2, QByteArray("V").leftJustified(22)},
        {721 + 22 * 16, QByteArray("VTICKET").leftJustified(22)},
        {721 + 22 * 31, QByteArray(" ULTIMO").leftJustified(22)},
    };
    Bancada b(Geracao::FS2000);
    b.ecf.responder(Esc('\xEA'), Resposta(":", 1424, campos));
    EXPECT_EQ(Entradas(b.ecf.FormasPagamento()), (QStringList{"01 DINHEIRO", "02 CARTAO V", "51 TICKET V", "66 ULTIMO"}));
    QStringList cnf;
    for (const auto& c : *b.ecf.ComprovantesNaoFiscais())
        cnf << c->Indice + QLatin1Char(' ') + c->Descricao;
    EXPECT_EQ(cnf, (QStringList{"A SANGRIA", "C SUPRIMENTO"}));

    // Payment totals from character 163 of ESC 0xED, in list order; no voucher totals.
    b.ecf.responder(Esc('\xED'), Resposta(":", 220, {{163, "00000000001000"}, {177, "00000000002000"},
                                                      {191, "00000000003000"}, {205, "00000000004000"}}, '0'));
    b.limpar();
    b.ecf.LerTotaisFormaPagamento();
    QStringList totais;
    for (const auto& f : *b.ecf.FormasPagamento())
        totais << f->Total.paraTextoBrasil(2);
    EXPECT_EQ(totais, (QStringList{"10,00", "20,00", "30,00", "40,00"}));
    // The table loaded earlier is used again, and a single question brings all the payment totals.
    EXPECT_EQ(b.comandos(), QStringList{"1B ED"});
}

// 20 fields of 15 characters.
QByteArray Campos15(const std::map<int, QByteArray>& campos)
{
    // Twenty positions of 15 make the 300 characters. A text must fit its 15, because a longer one
    // would be inserted whole and push the following fields along.
    QByteArray r(300, ' ');
    for (const auto& [i, t] : campos)
        r.replace(15 * (i - 1), 15, t.leftJustified(15));
    return r;
}

TEST(DarumaTabelas, MFDPagamentosComprovantesERelatoriosComTotais)
{
    Bancada b(Geracao::MFD);
    // The MFD register has no flag for linked receipts. As the expected list shows, DINHEIRO does
    // not allow them and the other methods do.
    b.ecf.registros[126] = Campos15({{1, "DINHEIRO"}, {2, "CARTAO"}, {3, QByteArray("C\xFF", 2)}, {4, "CHEQUE"}});
    b.ecf.registros[127] = Campos15({{1, "SANGRIA"}, {2, "SUPRIMENTO"}, {5, "CONTA ASSINADA"}});
    b.ecf.registros[128] = Campos15({{1, "GERAL"}, {3, "TEF"}, {4, QByteArray("T\xFF", 2)}});
    // Four digits for each of the 20 reports, 80 in all. The third group is 0012 and belongs to
    // TEF at position 3, although TEF is the second report in the list.
    b.ecf.registros[44] = QByteArray("0003") + "0000" + "0012" + QByteArray(68, '0');
    EXPECT_EQ(Entradas(b.ecf.FormasPagamento()), (QStringList{"01 DINHEIRO", "02 CARTAO V", "04 CHEQUE V"}));
    EXPECT_EQ(Entradas(b.ecf.ComprovantesNaoFiscais()), (QStringList{"01 SANGRIA", "02 SUPRIMENTO", "05 CONTA ASSINADA"}));
    EXPECT_TRUE(b.ecf.GetComprovantesNaoFiscaisVinculado()->Count() == 0);
    QStringList rgs;
    for (const auto& g : *b.ecf.RelatoriosGerenciais())
        rgs << g->Indice + QLatin1Char(' ') + g->Descricao + QLatin1Char(' ') + QString::number(g->Contador);
    EXPECT_EQ(rgs, (QStringList{"01 GERAL 3", "03 TEF 12"}));

    // One question per entry, by its own position; the voucher's counter beside its total.
    const auto total = [&](const QByteArray& pedido, const QByteArray& valor) {
        // A request is three digits for the kind and two for the position: "00904" is kind 009,
        // payments, position 04. The reply repeats just the kind before the value. Kinds 010 and
        // 011 are the total and the counter of a voucher.
        b.ecf.responder("\x1CR\xC9" + pedido, ":" + QByteArray("\xC9") + pedido.left(3) + valor + "\r");
    };
    total("00901", "0000000001000");
    total("00902", "0000000002000");
    total("00904", "0000000004000");
    total("01001", "0000000000500");
    total("01101", "0002");
    total("01002", "0000000000700");
    total("01102", "0003");
    total("01005", "0000000009900");
    total("01105", "0011");
    b.limpar();
    // Asking for the voucher totals fills the payment ones too, as the recorded requests show.
    // Positions 03 of the payments and 03 and 04 of the vouchers are not programmed and are not
    // asked.
    b.ecf.LerTotaisComprovanteNaoFiscal();
    EXPECT_EQ(b.comandos(), (QStringList{"C9 00901", "C9 00902", "C9 00904", "C9 01001", "C9 01101", "C9 01002",
                                         "C9 01102", "C9 01005", "C9 01105"}));
    QStringList totais;
    for (const auto& f : *b.ecf.FormasPagamento())
        totais << f->Total.paraTextoBrasil(2);
    for (const auto& c : *b.ecf.ComprovantesNaoFiscais())
        totais << c->Total.paraTextoBrasil(2) + QLatin1Char('/') + QString::number(c->Contador);
    EXPECT_EQ(totais, (QStringList{"10,00", "20,00", "40,00", "5,00/2", "7,00/3", "99,00/11"}));
    // The non-fiscal total: vouchers without linked receipts.
    EXPECT_EQ(b.ecf.GetTotalNaoFiscal(), d(u"111.00"));
}

TEST(DarumaTabelas, FS345TotaisDoBlocoDeContadores)
{
    Bancada b(Geracao::FS345);
    // Each list has a gap: payment B has its default name, voucher B is blank and the linked list
    // begins at B. A total assigned by place in the list would go to the wrong entry.
    b.ecf.responder(Esc('\xEE'), TabelaEE({{1, " DINHEIRO"}, {2, " PAGAMENTO TIPO B"}, {3, "VCARTAO"}},
                                          {{1, " SANGRIA"}, {3, " SUPRIMENTO"}}, {{2, "CARTAO"}}));
    // Payments from 50 (14 each), vouchers from 288 and linked ones from 618 (18 each: total and
    // counter), each by its letter.
    b.ecf.responder(Esc('\xF4'), Resposta(":" + Esc('\xF4'), 842, {{50, "00000000001000"}, {64, "00000000009999"},
                                                                   {78, "00000000003000"},
                                                                   {288, "00000000005000" "0001"},
                                                                   {288 + 36, "00000000007000" "0002"},
                                                                   {618 + 18, "00000000011000" "0004"}}, '0'));
    // The call for the payment totals also fills those of both voucher lists, all from the one
    // block.
    b.ecf.LerTotaisFormaPagamento();
    QStringList totais;
    for (const auto& f : *b.ecf.FormasPagamento())
        totais << f->Indice + QLatin1Char(' ') + f->Total.paraTextoBrasil(2);
    for (const auto& c : *b.ecf.ComprovantesNaoFiscais())
        totais << c->Indice + QLatin1Char(' ') + c->Total.paraTextoBrasil(2) + QLatin1Char('/') + QString::number(c->Contador);
    for (const auto& c : *b.ecf.GetComprovantesNaoFiscaisVinculado())
        totais << c->Indice + QLatin1Char(' ') + c->Total.paraTextoBrasil(2) + QLatin1Char('/') + QString::number(c->Contador);
    EXPECT_EQ(totais, (QStringList{"A 10,00", "C 30,00", "A 50,00/1", "C 70,00/2", "B 110,00/4"}));
    // Unlike on the MFD there are linked vouchers here, and they count: 50.00 + 70.00 + 110.00 =
    // 230.00.
    EXPECT_EQ(b.ecf.GetTotalNaoFiscal(), d(u"230.00"));
    EXPECT_EQ(b.comandos(), (QStringList{"1B EE", "1B F4"}));
}

TEST(DarumaTabelas, RelatoriosGerenciaisSoNasMFD)
{
    const struct {
        Geracao g;
        const char* mensagem;
    } casos[] = {
        {Geracao::FS2000, "ProgramaRelatorioGerencial ainda não implemenado na FS2000"},
        {Geracao::FS345, "ECF FS345 não suporta RelatorioGerencial"},
    };
    for (const auto& c : casos) {
        Bancada b(c.g);
        // The expected failure is a class name and a text, compared together. The spelling of the
        // messages is that of the driver and must match letter by letter.
        const FalhaECF esperada{QStringLiteral("EVOZaECFErro"), QString::fromUtf8(c.mensagem)};
        EXPECT_EQ(falhaDe([&] { b.ecf.CarregaRelatoriosGerenciais(); }), esperada);
        // Left absent: the next use tries again.
        EXPECT_EQ(falhaDe([&] { b.ecf.RelatoriosGerenciais(); }), esperada);
        QString desc = QStringLiteral("TEF");
        EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaRelatorioGerencial(desc, QString()); }), esperada);
        // The refusal comes from the generation alone, before a question is sent, in all three
        // calls.
        EXPECT_TRUE(b.comandos().isEmpty());
    }
    {
        // A failing read leaves the tables absent, and they are read again on the next use.
        Bancada b(Geracao::MFD);
        // Only the payment register has a value. Payments and vouchers are loaded together, so the
        // missing register 127 makes the whole load fail even though the payments could be read.
        b.ecf.registros[126] = Campos15({{1, "DINHEIRO"}});
        EXPECT_EQ(falhaDe([&] { b.ecf.CarregaFormasPagamento(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
        // With the missing register supplied, the next use of either list loads both, which shows
        // that no half-filled table was left behind.
        b.ecf.registros[127] = Campos15({{1, "SANGRIA"}});
        EXPECT_EQ(Entradas(b.ecf.ComprovantesNaoFiscais()), QStringList{"01 SANGRIA"});
        EXPECT_EQ(Entradas(b.ecf.FormasPagamento()), QStringList{"01 DINHEIRO"});
    }
}

// --- programming -----------------------------------------------------------------------------------------

TEST(DarumaProgramacao, RecusasComAsMensagensDaImpressora)
{
    // Sixteen ICMS rates from 1.00 to 16.00. Taking the last two digits of 100 + i gives two
    // digits for small numbers as well: i = 5 becomes "00500".
    QByteArray dezesseis;
    for (int i = 1; i <= 16; ++i)
        dezesseis += "0" + QByteArray::number(100 + i).right(2) + "00";
    std::map<int, QByteArray> vinte;
    // Twenty names fill the whole of an MFD table, whether of payments, vouchers or reports.
    for (int i = 1; i <= 20; ++i)
        vinte[i] = "ITEM " + QByteArray::number(i);
    // Sixteen methods fill the FS-345. The blank in front is the flag of a method without linked
    // receipts.
    std::map<int, QByteArray> dezesseisPagamentos;
    for (int i = 1; i <= 16; ++i)
        dezesseisPagamentos[i] = " FORMA " + QByteArray::number(i);

    // Each case scripts the tables it needs, runs one programming call and names the exception
    // expected. The functions are std::function because some preparations capture the full tables
    // above by reference, and they run while those are still in scope.
    const struct {
        const char* nome;
        Geracao g;
        std::function<void(Bancada&)> preparar;
        std::function<void(TVOZaECFDaruma&)> acao;
        const char* classe;
        const char* mensagem;
    } casos[] = {
        {"aliquota FS-2000", Geracao::FS2000, [](Bancada&) {},
         [](TVOZaECFDaruma& e) { e.ProgramaAliquota(d(u"18"), QLatin1Char('T'), QString()); }, "EVOZaECFErro",
         "ProgramaAliquota ainda não implemenado na FS2000"},
        {"aliquota existente", Geracao::MFD, [](Bancada& b) { b.ecf.registros[125] = Taxas({"01800", "11800"}); },
         [](TVOZaECFDaruma& e) { e.ProgramaAliquota(d(u"18.001"), QLatin1Char('s'), QString()); }, "EVOZaECFErro",
         "Aliquota (18,00) já existe."},
        {"aliquotas cheias", Geracao::MFD, [&](Bancada& b) { b.ecf.registros[125] = dezesseis; },
         [](TVOZaECFDaruma& e) { e.ProgramaAliquota(d(u"25"), QLatin1Char('T'), QStringLiteral("0")); },
         "EVOZaECFErro", "Não há espaço para programar novas Aliquotas !"},
        {"aliquota larga demais", Geracao::FS345, [](Bancada&) {},
         [](TVOZaECFDaruma& e) { e.ProgramaAliquota(d(u"100"), QLatin1Char('T'), QString()); }, "EVOZaECFCMDInvalido",
         "Valor excede o tamanho do campo (4 dígitos)."},
        {"pagamento existente", Geracao::MFD,
         [](Bancada& b) {
             b.ecf.registros[126] = Campos15({{1, "DINHEIRO"}});
             // Loading the payment methods reads the vouchers too, so register 127 needs an
             // answer, even an empty one. Without it the case would fail as an unanswered command
             // and never reach the refusal.
             b.ecf.registros[127] = "";
         },
         [](TVOZaECFDaruma& e) {
             // Lower case and blanks around: the name still counts as the DINHEIRO already in the
             // table.
             QString d = QStringLiteral(" dinheiro ");
             e.ProgramaFormaPagamento(d, true, QString());
         },
         "EVOZaECFErro", "Forma de Pagamento já cadastrada"},
        {"pagamento FS-2000", Geracao::FS2000, [](Bancada& b) { b.ecf.responder(Esc('\xEA'), ":\r"); },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("PIX");
             e.ProgramaFormaPagamento(d, true, QString());
         },
         "EVOZaECFErro", "ProgramaFormaPagamento ainda não implemenado na FS2000"},
        {"pagamentos cheios", Geracao::MFD,
         [&](Bancada& b) {
             b.ecf.registros[126] = Campos15(vinte);
             b.ecf.registros[127] = "";
         },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("PIX");
             // The position asked for, 16, is itself taken. Neither it nor the search for a free
             // one finds room.
             e.ProgramaFormaPagamento(d, true, QStringLiteral("16"));
         },
         "EVOZaECFErro", "Não há espaço para programar novas Formas de Pagamento"},
        {"pagamentos cheios FS-345", Geracao::FS345,
         [&](Bancada& b) { b.ecf.responder(Esc('\xEE'), TabelaEE(dezesseisPagamentos, {}, {})); },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("PIX");
             e.ProgramaFormaPagamento(d, false, QStringLiteral("16"));
         },
         "EVOZaECFErro", "Não há espaço para programar novas Formas de Pagamento"},
        {"relatorio existente", Geracao::MFD,
         [](Bancada& b) {
             b.ecf.registros[128] = Campos15({{1, "GERAL"}});
             // The counters of the reports are read along with their names, so register 44 needs
             // an answer as well. An empty one is accepted.
             b.ecf.registros[44] = "";
         },
         [](TVOZaECFDaruma& e) {
             // The message shows the name without the blank in front but in the case it was given,
             // (Geral), while the comparison with GERAL ignores case.
             QString d = QStringLiteral(" Geral");
             e.ProgramaRelatorioGerencial(d, QString());
         },
         "EVOZaECFErro", "Relatório Gerencial (Geral) já existe."},
        {"relatorios cheios", Geracao::MFD,
         [&](Bancada& b) {
             b.ecf.registros[128] = Campos15(vinte);
             b.ecf.registros[44] = "";
         },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("TEF");
             e.ProgramaRelatorioGerencial(d, QStringLiteral("21"));
         },
         "EVOZaECFErro", "Não há espaço para programar novos RGs"},
        {"comprovante FS-2000", Geracao::FS2000, [](Bancada&) {},
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("SANGRIA");
             // No table is scripted, since the FS-2000 refuses vouchers before reading anything.
             e.ProgramaComprovanteNaoFiscal(d, QStringLiteral("-"), QString());
         },
         "EVOZaECFErro", "ProgramaComprovanteNaoFiscal ainda não implemenado na FS2000"},
        {"comprovante existente", Geracao::MFD,
         [](Bancada& b) {
             b.ecf.registros[126] = "";
             b.ecf.registros[127] = Campos15({{3, "SANGRIA"}});
         },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("sangria ");
             e.ProgramaComprovanteNaoFiscal(d, QString(), QString());
         },
         "EVOZaECFErro", "Comprovante não fiscal (sangria) já existe."},
        {"comprovantes cheios", Geracao::MFD,
         [&](Bancada& b) {
             b.ecf.registros[126] = "";
             b.ecf.registros[127] = Campos15(vinte);
         },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("TROCO");
             e.ProgramaComprovanteNaoFiscal(d, QString(), QStringLiteral("2"));
         },
         "EVOZaECFErro", "Não há espaço para programar novas CNFs"},
        {"tipo de comprovante", Geracao::FS345, [](Bancada&) {},
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("TROCO");
             // An unknown type is refused before the table is read, so this case scripts nothing.
             e.ProgramaComprovanteNaoFiscal(d, QStringLiteral("x"), QString());
         },
         "EVOZaECFErro",
         "Os Tipos válidos para Daruma são:\r\nV  Comprovante Vinculado\r\n+  Entrada de Recursos\r\n-  Saida de "
         "Recursos"},
        {"vinculado existente FS-345", Geracao::FS345,
         [](Bancada& b) { b.ecf.responder(Esc('\xEE'), TabelaEE({}, {{1, " SANGRIA"}}, {{1, "CARTAO"}})); },
         [](TVOZaECFDaruma& e) {
             QString d = QStringLiteral("Cartao");
             // The type in small "v" chooses the linked vouchers, and there CARTAO exists. SANGRIA
             // in the other list plays no part.
             e.ProgramaComprovanteNaoFiscal(d, QStringLiteral("v"), QString());
         },
         "EVOZaECFErro", "Comprovante não fiscal (Cartao) já existe."},
        {"entrada existente FS-345", Geracao::FS345,
         [](Bancada& b) { b.ecf.responder(Esc('\xEE'), TabelaEE({}, {{1, " SANGRIA"}}, {{1, "CARTAO"}})); },
         [](TVOZaECFDaruma& e) {
             // With type "+" the ordinary vouchers are searched, so the same table now refuses
             // SANGRIA.
             QString d = QStringLiteral("SANGRIA");
             e.ProgramaComprovanteNaoFiscal(d, QStringLiteral("+"), QString());
         },
         "EVOZaECFErro", "Comprovante não fiscal (SANGRIA) já existe."},
    };
    for (const auto& c : casos) {
        Bancada b(c.g);
        // Must come before the action, since the programming calls read the current table first.
        c.preparar(b);
        EXPECT_EQ(falhaDe([&] { c.acao(b.ecf); }),
                  (FalhaECF{QLatin1String(c.classe), QString::fromUtf8(c.mensagem)}))
            << c.nome;
        // Only the tables were read: nothing was programmed.
        for (const QString& cmd : b.comandos())
            EXPECT_TRUE(cmd.startsWith(QLatin1Char('R')) || cmd == QLatin1String("1B EA") ||
                        cmd == QLatin1String("1B EE"))
                << c.nome << ": " << cmd.toStdString();
    }
}

TEST(DarumaProgramacao, ComandosEnviados)
{
    {
        // Every position taken but the one given: the printer is asked all the same.
        QByteArray dezesseis;
        // The same full table as in the refusals, rates 1.00 to 16.00, but here the calls give
        // position 5 instead of 0 or none.
        for (int i = 1; i <= 16; ++i)
            dezesseis += "0" + QByteArray::number(100 + i).right(2) + "00";
        Bancada b(Geracao::MFD);
        b.ecf.registros[125] = dezesseis;
        // The command carries the rate in hundredths and no position: 17.5 goes as 1750. An ISSQN
        // rate has an S in front, while an ICMS one has nothing.
        b.ecf.responder(Esc('\xDC') + "1750", ":\r");
        b.ecf.responder(Esc('\xDC') + "S0500", ":\r");
        b.ecf.ProgramaAliquota(d(u"17.5"), QLatin1Char('T'), QStringLiteral("5"));
        // The table already has 5.00 as an ICMS rate at position 5. It is no duplicate, because
        // the comparison takes the type into account too.
        b.ecf.ProgramaAliquota(d(u"5"), QLatin1Char('S'), QStringLiteral("5"));
        // The table is read before each programming, to look for duplicates and room, and again
        // after it, so the list shows what the printer now holds.
        EXPECT_EQ(b.comandos(), (QStringList{"R125", "1B DC 31 37 35 30", "R125", "R125", "1B DC 53 30 35 30 30", "R125"}));
    }
    {
        // The first free index, the description padded to the field (and cut to it).
        Bancada b(Geracao::MFD);
        // The positions differ by table: the first free one is 03 for payments, 04 for vouchers
        // and 02 for reports. PIX is programmed with position 1 given, which is taken, and so goes
        // to 03.
        b.ecf.registros[126] = Campos15({{1, "DINHEIRO"}, {2, "CARTAO"}});
        b.ecf.registros[127] = Campos15({{1, "SANGRIA"}, {2, "SUPRIMENTO"}, {3, "TROCO"}});
        b.ecf.registros[128] = Campos15({{1, "GERAL"}});
        b.ecf.registros[44] = "";
        // The literals are split because a hexadecimal escape goes on while hexadecimal digits
        // follow: C after \x1C, or 0 after \xCB, would be taken as part of the byte.
        b.ecf.responder("\x1C" "C\xCB" "03PIX            ", ":0000000\r");
        b.ecf.responder("\x1C" "C\xCC" "04CONTA ASSINADA ", ":0000000\r");
        b.ecf.responder("\x1C" "C\xCD" "02MUITO COMPRIDO ", ":0000000\r");
        QString pix = QStringLiteral(" PIX ");
        b.ecf.ProgramaFormaPagamento(pix, true, QStringLiteral("1"));
        QString conta = QStringLiteral("CONTA ASSINADA");
        b.ecf.ProgramaComprovanteNaoFiscal(conta, QString(), QString());
        // The control character must not reach the printer, and the text is cut to 15: "MUITO
        // COMPRIDO" has 14 characters and one blank completes the field.
        QString rg = QStringLiteral("MUITO COMPRIDO\x07 DEMAIS");
        b.ecf.ProgramaRelatorioGerencial(rg, QString());
        const QStringList c = b.comandos();
        EXPECT_TRUE(c.contains(QStringLiteral("1C 43 CB 30 33 50 49 58 20 20 20 20 20 20 20 20 20 20 20 20")));
        // Payments and vouchers are loaded together, so register 126 is read before and after the
        // payment is programmed and again before and after the voucher. The report reads its own
        // registers.
        EXPECT_EQ(c.count(QStringLiteral("R126")), 4);
    }
    {
        // The FS-345: the letter, "V" for a linked method, and the linked-receipt voucher of the same
        // name after it; the new method added without reading the table again.
        Bancada b(Geracao::FS345);
        // The second position has its default name and therefore counts as free, which makes B the
        // letter for the new method.
        b.ecf.responder(Esc('\xEE'), TabelaEE({{1, " DINHEIRO"}, {2, " PAGAMENTO TIPO B"}}, {}, {}));
        // After PG come the flag, V for linked, the letter, and the name padded to 17 characters.
        // The linked-receipt voucher below has no letter, and its name takes 21.
        b.ecf.responder(Esc('\xDA') + "PGVB" + QByteArray("CARTAO").leftJustified(17), ":\r");
        b.ecf.responder(Esc('\xE2') + "V" + QByteArray("CARTAO").leftJustified(21), ":\r");
        QString cartao = QStringLiteral("CARTAO");
        b.ecf.ProgramaFormaPagamento(cartao, true, QString());
        // The expected bytes go through Nomes so that both sides have the same notation. The three
        // readings of the table are one before the payment method and one on each side of the
        // voucher; none directly follows the payment command.
        EXPECT_EQ(b.comandos(), (QStringList{"1B EE", Nomes({Esc('\xDA') + "PGVB" + QByteArray("CARTAO").leftJustified(17)}).at(0),
                                             "1B EE", Nomes({Esc('\xE2') + "V" + QByteArray("CARTAO").leftJustified(21)}).at(0),
                                             "1B EE"}));
        // The method programmed is in the list as it was sent (the printer's reply of the last
        // reading does not hold it).
        b.ecf.responder(Esc('\xDA') + "PGXC" + QByteArray("VALE").leftJustified(17), ":\r");
        QString vale = QStringLiteral("VALE");
        b.ecf.ProgramaFormaPagamento(vale, false, QStringLiteral("2"));
        // The scripted table never changes, so CARTAO was lost from the list when the voucher
        // caused a new reading. VALE is there because nothing was read after it was sent.
        EXPECT_EQ(Entradas(b.ecf.FormasPagamento()), (QStringList{"A DINHEIRO", "C VALE"}));
    }
}

// --- the last Z ------------------------------------------------------------------------------------------

// Register 140: "0" throughout, the fields at their 1-based positions.
QByteArray Registro140(const std::vector<std::pair<int, QByteArray>>& campos)
{
    // With '0' as the filler, a field that a test does not write reads as zero or as a string of
    // zeros. The fields must lie within the 1164 characters.
    QByteArray r(1164, '0');
    for (const auto& [pos, t] : campos)
        r.replace(pos - 1, t.size(), t);
    return r;
}

TEST(DarumaReducaoZ, DadosDoRegistro140)
{
    Bancada b(Geracao::MFD);
    // The register of the last Z does not supply everything. The printer's clock, the serial
    // number and the time of emission come from registers of their own, and each needs an answer.
    b.ecf.registros = {{66, "20122026103015"}, {78, "DR0311BR000000123456"}, {77, "MFD000123"}, {107, "0007"},
                       {129, "0003"}, {154, "19122026235900"}};
    // A gap at position 2 of the rates, as with the vouchers below. The amounts of 999.99 in the
    // record stand at those empty positions and must not appear anywhere.
    b.ecf.registros[125] = Taxas({"01800", NaoProg, "10500"});
    // Fewer than 20 vouchers, with a gap: each takes its own position's total and counter.
    b.ecf.registros[127] = Campos15({{1, "SANGRIA"}, {3, "SUPRIMENTO"}});
    b.ecf.registros[126] = Campos15({{1, "DINHEIRO"}});
    b.ecf.registros[128] = Campos15({{1, "GERAL"}, {3, "TEF"}});
    b.ecf.registros[44] = "";

    // Rates and vouchers take 14 digits per position, so position 3 of the rates is at 129 + 28 =
    // 157. The counters of vouchers and reports take 4 digits: position 3 is 1005 + 8 = 1013 and
    // 1085 + 8 = 1093.
    const QByteArray r = Registro140({
        {1, "19122026"},  // day, month, (century), year
        {9, "000000000000500000"},
        {27, "000000000000400000"},
        {45, "00000000000100"},
        {59, "00000000000200"},
        {73, "00000000000300"},
        {87, "00000000000400"},
        {101, "00000000000500"},
        {115, "00000000000600"},
        {129, "00000000050000"},       // rate 01
        {129 + 14, "00000000099999"},  // position 02, unprogrammed
        {129 + 28, "00000000010000"},  // rate 03
        {353, "00000000001000"},
        {367, "00000000000500"},
        {381, "00000000000700"},
        {521, "00000000002000"},       // voucher 01
        {521 + 14, "00000000099999"},  // position 02, none
        {521 + 28, "00000000003000"},  // voucher 03
        {801, "00000000000010"},
        {923, "0004"},
        {927, "0033"},
        {935, "000321"},
        {941, "000055"},
        {947, "000100"},
        {959, "000007"},
        {965, "0000XX"},
        {985, "0002"},
        {1005, "0005"},
        {1013, "0009"},
        {1085, "0001"},
        {1085 + 8, "0012"},
    });
    b.ecf.registros[140] = r;

    // This call has to come first: it reads the register and fills the object, which the line
    // below then takes by reference.
    const QString texto = b.ecf.GetDadosUltimaReducaoZ();
    const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
    EXPECT_EQ(z.DataDoMovimento().date(), QDate(2026, 12, 19));
    EXPECT_EQ(z.DataHoraEmissao, QDateTime(QDate(2026, 12, 19), QTime(23, 59)));
    EXPECT_EQ(z.NumeroDeSerie, QByteArray("DR0311BR000000123456"));
    EXPECT_EQ(z.ValorGrandeTotal, d(u"5000.00"));
    // The two grand totals subtracted: 5000.00 - 4000.00.
    EXPECT_EQ(z.ValorVendaBruta, d(u"1000.00"));
    EXPECT_EQ(z.DescontoICMS, d(u"1.00"));
    EXPECT_EQ(z.DescontoISSQN, d(u"2.00"));
    EXPECT_EQ(z.CancelamentoICMS, d(u"3.00"));
    EXPECT_EQ(z.CancelamentoISSQN, d(u"4.00"));
    EXPECT_EQ(z.AcrescimoICMS, d(u"5.00"));
    EXPECT_EQ(z.AcrescimoISSQN, d(u"6.00"));
    // Two totalizers added together, 10.00 at 353 and 5.00 at 367. The exempt amount has only its
    // first one filled.
    EXPECT_EQ(z.SubstituicaoTributariaICMS, d(u"15.00"));
    EXPECT_EQ(z.IsentoICMS, d(u"7.00"));
    EXPECT_EQ(z.DescontoOPNF, d(u"0.10"));
    ASSERT_EQ(z.TodasAliquotas.Count(), 2);
    EXPECT_EQ(z.TodasAliquotas[0]->Indice, QStringLiteral("01"));
    EXPECT_EQ(z.TodasAliquotas[0]->Total, d(u"500.00"));
    // The second rate in the list keeps index 03, and its total came from that position.
    EXPECT_EQ(z.TodasAliquotas[1]->Indice, QStringLiteral("03"));
    EXPECT_EQ(z.TodasAliquotas[1]->Total, d(u"100.00"));
    // The same two rates are also separated by type, 01 into ICMS and 03, whose field begins with
    // 1, into ISSQN.
    EXPECT_EQ(z.ICMS.size(), 1u);
    EXPECT_EQ(z.ISSQN.size(), 1u);
    ASSERT_EQ(z.TotalizadoresNaoFiscais.Count(), 2);
    EXPECT_EQ(z.TotalizadoresNaoFiscais[0]->Total, d(u"20.00"));
    EXPECT_EQ(z.TotalizadoresNaoFiscais[0]->Contador, 5);
    EXPECT_EQ(z.TotalizadoresNaoFiscais[1]->Descricao, QStringLiteral("SUPRIMENTO"));
    // 30.00 from the third position. The second would have given 999.99.
    EXPECT_EQ(z.TotalizadoresNaoFiscais[1]->Total, d(u"30.00"));
    EXPECT_EQ(z.TotalizadoresNaoFiscais[1]->Contador, 9);
    ASSERT_EQ(z.RelatorioGerencial.Count(), 2);
    EXPECT_EQ(z.RelatorioGerencial[0]->Contador, 1);
    EXPECT_EQ(z.RelatorioGerencial[1]->Descricao, QStringLiteral("TEF"));
    EXPECT_EQ(z.RelatorioGerencial[1]->Contador, 12);
    EXPECT_EQ(z.CRO, 4);
    EXPECT_EQ(z.CRZ, 33);
    EXPECT_EQ(z.COO, 321);
    EXPECT_EQ(z.GNF, 55);
    EXPECT_EQ(z.CCF, 100);
    EXPECT_EQ(z.GRG, 7);
    // Not a number: 0.
    EXPECT_EQ(z.CFD, 0);
    EXPECT_EQ(z.CFC, 2);
    EXPECT_EQ(z.NCN, 0);
    EXPECT_EQ(z.CDC, 0);

    // DataECF is the printer's clock in register 66, one day after the movement. The text uses
    // years of two digits, though the register has four.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[ECF]\r\nDataECF = 20/12/26\r\nDataMovimento = 19/12/26\r\n"
                                                 "DataHoraEmissao = 19/12/26 23:59:00\r\n")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("NumCOO = 000321\r\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("GrandeTotal = 5000,00\r\n"))) << texto.toStdString();
    // The text returned is the one the filled object produces, so asking the object again must
    // give the same text.
    EXPECT_EQ(texto, z.MontaDadosReducaoZ());
}

TEST(DarumaReducaoZ, VaziaNasImpressorasAntigas)
{
    for (Geracao g : {Geracao::FS2000, Geracao::FS345, Geracao::FS315}) {
        Bancada b(g);
        // An empty text and not an exception, so a caller can ask any generation. Nothing is
        // scripted, and an attempt to read would have thrown.
        EXPECT_TRUE(b.ecf.GetDadosUltimaReducaoZ().isEmpty());
        EXPECT_TRUE(b.comandos().isEmpty());
    }
}

// --- on the emulated printers ----------------------------------------------------------------------------

using ecfteste::EmuladorDaruma;
using Modelo = ecfteste::EmuladorDaruma::Modelo;

// The real driver on an emulated printer, with framing, exchange and activation included. When the
// constructor ends, the printer has its tables, the state file is written, the driver is active
// and the frames of the activation are forgotten. Unlike the scripted bench it does not install a
// manual clock.
struct Linha {
    explicit Linha(Modelo m, void (*preparar)(EmuladorDaruma&) = nullptr)
        : emu(7, m, dir.filePath(QStringLiteral("estado.txt"))), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        // The modem lines have to be set up before Ativar below, which is the first use of the
        // link.
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        // The standard tables go in first so that `preparar` can change them. Called the other way
        // round, the defaults could overwrite what the test prepared.
        EmuladorDaruma::tabelasPadrao(emu.estado());
        if (preparar)
            preparar(emu);
        // Writes the prepared state to the file before activation, so arquivo() has something to
        // compare even where a test programs nothing.
        emu.gravarEstado();
        ecf.Ativar();
        // Activation sends commands of its own. Dropping them here lets vezes count only what the
        // test causes.
        emu.limparQuadros();
    }
    // Counts by the beginning of the command, so ESC 0xDA matches whatever name and letter follow.
    int vezes(const QByteArray& inicio) const { return int(emu.comandosCom(inicio).size()); }
    // Loads a fresh state from the file and does not look at the emulator's memory, so it shows
    // what was really saved by the printer.
    ecfteste::EstadoFiscalEmulado arquivo() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(dir.filePath(QStringLiteral("estado.txt")));
        return e;
    }

    // Declared first, so the ports are isolated before the emulator exists and until after it is
    // gone. After it the order follows the use: the folder for the state file, the emulator, the
    // owner that takes its port, and the driver.
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    EmuladorDaruma emu;
    DonoECFTeste dono;
    TVOZaECFDaruma ecf;
};

TEST(DarumaEstadoEmulador, EstadoDoDocumentoAbertoNasTresGeracoes)
{
    struct Caso {
        // The codes the emulated fiscal state uses for the open document and its phase. A report
        // is 4 on the MFD and the FS-2000 but 3 on the FS-345, hence a table per model.
        int documento, fase;
        TVOZaECFEstado esperado;
    };
    const struct {
        Modelo m;
        std::vector<Caso> casos;
    } modelos[] = {
        {Modelo::MFD, {{0, 0, estLivre}, {1, 1, estVenda}, {1, 3, estPagamento}, {2, 0, estNaoFiscal}, {4, 0, estRelatorio}}},
        {Modelo::FS2000, {{0, 0, estLivre}, {1, 1, estVenda}, {4, 0, estRelatorio}}},
        {Modelo::FS345, {{0, 0, estLivre}, {1, 1, estVenda}, {3, 0, estRelatorio}}},
    };
    for (const auto& m : modelos) {
        // One activated printer serves all the cases of its model, so each state is read right
        // after another one. A driver that kept the earlier state would fail from the second case
        // on.
        Linha l(m.m);
        for (const Caso& c : m.casos) {
            l.emu.abrirDocumento(c.documento, c.fase);
            EXPECT_EQ(l.ecf.GetEstado(), c.esperado) << int(m.m) << " " << c.documento;
        }
    }
    {
        // A movement left open since yesterday asks for a Z.
        Linha l(Modelo::MFD);
        // Yesterday by the computer's own date, since no manual clock is installed here.
        l.emu.estado().diaMovimento = QDate::currentDate().addDays(-1);
        EXPECT_EQ(l.ecf.GetEstado(), estRequerZ);
    }
    {
        // With no document open the FS-345 already counts the next one: the COO is the last.
        Linha l(Modelo::FS345);
        l.emu.estado().COO = 123;
        EXPECT_EQ(l.ecf.GetNumCupom(), QStringLiteral("000123"));
        l.emu.abrirDocumento(1, 1);
        // With a receipt open nothing is subtracted: the printer's 124 is already the number of
        // this receipt.
        l.emu.estado().COO = 124;
        EXPECT_EQ(l.ecf.GetNumCupom(), QStringLiteral("000124"));
    }
}

TEST(DarumaEstadoEmulador, TabelasLidasDeCadaGeracao)
{
    // The shop's tables (18,00 and 12,00 ICMS, 5,00 ISSQN; cash and card; three vouchers; one
    // report) as each generation keeps them. A legacy printer's payment entries never programmed
    // carry its own name ("PAGAMENTO TIPO C" …) and are no methods. The FS-2000 names a rate by the
    // first character of its group.
    const struct {
        Modelo m;
        QStringList aliquotas, pagamentos, comprovantes;
        // Null for the FS-2000, where 18.00 and 12.00 are both called T1 and a code would not
        // identify one rate. The exempt code is tested on all three.
        const char *taxa, *indice, *isento, *codigoIsento;
        // The command that reads the table holding the payment methods, used to count the
        // readings. For the MFD it includes the register number, so other register reads are not
        // counted.
        const char* tabela;
    } casos[] = {
        {Modelo::MFD, {"01 18,00 T", "02 12,00 T", "03 5,00 S"}, {"01 Dinheiro", "02 Cartao V"},
         {"01 Sangria", "02 Suprimento", "03 Recebimento"}, "T2", "02", "NN", "21", "\x1CR\xC8" "126"},
        {Modelo::FS345, {"TA 18,00 T", "TB 12,00 T", "TC 5,00 S"}, {"A Dinheiro", "B Cartao V"},
         {"A Sangria", "B Suprimento", "C Recebimento"}, "TB", "TB", "FF", "F ", "\x1B\xEE"},
        {Modelo::FS2000, {"T1 18,00 T", "T1 12,00 T", "T0 5,00 T"}, {"01 Dinheiro", "02 Cartao V"},
         {"A Sangria V", "B Suprimento V", "C Recebimento V"}, nullptr, nullptr, "II", "I ", "\x1B\xEA"},
    };
    for (const auto& c : casos) {
        Linha l(c.m);
        EXPECT_EQ(Aliquotas(l.ecf), c.aliquotas) << int(c.m);
        EXPECT_EQ(Entradas(l.ecf.FormasPagamento()), c.pagamentos) << int(c.m);
        EXPECT_EQ(Entradas(l.ecf.ComprovantesNaoFiscais()), c.comprovantes) << int(c.m);
        // None of the standard vouchers is a linked-receipt one, so this list is empty even on the
        // FS-2000, where the ordinary ones show the V.
        EXPECT_EQ(l.ecf.GetComprovantesNaoFiscaisVinculado()->Count(), 0) << int(c.m);
        // Payment methods and vouchers from one reading.
        EXPECT_EQ(l.vezes(QByteArray(c.tabela)), 1) << int(c.m);
        if (c.taxa) {
            QString codigo = QLatin1String(c.taxa);
            EXPECT_NE(l.ecf.AchaICMSAliquota(codigo), nullptr) << c.taxa;
            EXPECT_EQ(codigo, QLatin1String(c.indice));
        }
        QString codigo = QLatin1String(c.isento);
        EXPECT_EQ(l.ecf.AchaICMSAliquota(codigo), nullptr);
        EXPECT_EQ(codigo, QLatin1String(c.codigoIsento)) << c.isento;
    }
}

TEST(DarumaEstadoEmulador, ProgramadasNaImpressoraEGravadasNoArquivo)
{
    {
        Linha l(Modelo::MFD);
        QString pix = QStringLiteral("Pix");
        l.ecf.ProgramaFormaPagamento(pix, true, QString());
        QString conta = QStringLiteral("Conta assinada");
        l.ecf.ProgramaComprovanteNaoFiscal(conta, QString(), QString());
        QString tef = QStringLiteral("TEF");
        l.ecf.ProgramaRelatorioGerencial(tef, QString());
        // The rates are counted apart from the other tables: three are programmed already, so 7.00
        // takes position 04.
        l.ecf.ProgramaAliquota(d(u"7"), QLatin1Char('T'), QString());
        // The lists read again show them, and so does the printer's file.
        EXPECT_EQ(Entradas(l.ecf.FormasPagamento()), (QStringList{"01 Dinheiro", "02 Cartao V", "03 Pix V"}));
        // GetObject counts from 0, so 3 is the fourth voucher, the one programmed above after the
        // three standard ones.
        EXPECT_EQ(l.ecf.ComprovantesNaoFiscais()->GetObject(3)->Indice, QStringLiteral("04"));
        EXPECT_EQ(l.ecf.RelatoriosGerenciais()->GetObject(1)->Descricao, QStringLiteral("TEF"));
        EXPECT_EQ(Aliquotas(l.ecf).last(), QStringLiteral("04 7,00 T"));
        // The file has its entries by 1-based position, so the new method is 3, the voucher 4, the
        // report 2 and the rate 4, the same numbers the driver's lists show.
        const ecfteste::EstadoFiscalEmulado e = l.arquivo();
        EXPECT_EQ(e.formasPagamento.value(3).descricao, QStringLiteral("Pix"));
        EXPECT_EQ(e.naoFiscais.value(4).descricao, QStringLiteral("Conta assinada"));
        EXPECT_EQ(e.relatorios.value(2).descricao, QStringLiteral("TEF"));
        EXPECT_EQ(e.aliquotas.value(4).valor, d(u"7.00"));

        // A refusal sends nothing and leaves the file as it was.
        l.emu.limparQuadros();
        // Differs from the "Pix" just programmed only in case, so it is a duplicate.
        QString outro = QStringLiteral("PIX");
        EXPECT_EQ(falhaDe([&] { l.ecf.ProgramaFormaPagamento(outro, true, QString()); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento já cadastrada")}));
        // FS C begins the programming commands of payments, vouchers and reports on the MFD.
        // Reading the table again is allowed, and only a command of this kind would be wrong.
        EXPECT_EQ(l.vezes(QByteArray("\x1C" "C", 2)), 0);
        EXPECT_EQ(l.arquivo().formasPagamento.size(), 3);
    }
    {
        // The FS-345: a method with linked receipts brings its linked-receipt voucher.
        Linha l(Modelo::FS345);
        QString ticket = QStringLiteral("Ticket");
        l.ecf.ProgramaFormaPagamento(ticket, true, QString());
        EXPECT_EQ(Entradas(l.ecf.FormasPagamento()), (QStringList{"A Dinheiro", "B Cartao V", "C Ticket V"}));
        // The voucher has the letter A, the first free place of its own list, though the method is
        // C. The two are tied by the name and not by the letter.
        EXPECT_EQ(Entradas(l.ecf.GetComprovantesNaoFiscaisVinculado()), QStringList{"A Ticket V"});
        const ecfteste::EstadoFiscalEmulado e = l.arquivo();
        EXPECT_EQ(e.formasPagamento.value(3).descricao, QStringLiteral("Ticket"));
        EXPECT_TRUE(e.formasPagamento.value(3).vinculado);
        // One command for the method and one for its voucher. The emulator would show here if
        // either had been sent twice.
        EXPECT_EQ(l.vezes(Esc('\xDA')), 1);
        EXPECT_EQ(l.vezes(Esc('\xE2')), 1);
    }
}

TEST(DarumaEstadoEmulador, IdentidadeERelogioDeCadaGeracao)
{
    const struct {
        Modelo m;
        // Each printer answers in its own width: the number of the ECF has 3 digits on the MFD and
        // 4 on the others. An empty text means that the FS-2000 does not supply the value.
        const char *serie, *ecf, *cnpj, *usuario;
    } casos[] = {
        {Modelo::MFD, "DR0811BR000000012345", "001", "12345678000195", "01"},
        {Modelo::FS2000, "00012345", "0001", "", ""},
        {Modelo::FS345, "00012345", "0001", "12345678000195    ", "01"},
    };
    for (const auto& c : casos) {
        // The printer's clock is set before activation and differs from the computer's, so the
        // date checked can only have come from the printer.
        Linha l(c.m, [](EmuladorDaruma& emu) { emu.estado().relogio = QDateTime(QDate(2026, 12, 20), QTime(10, 30, 15)); });
        EXPECT_EQ(l.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 30, 15))) << int(c.m);
        EXPECT_EQ(l.ecf.GetDataHoraSB(), QDateTime(QDate(2010, 3, 15), QTime(10, 0))) << int(c.m);
        EXPECT_EQ(l.ecf.GetNumSerie(), QLatin1String(c.serie)) << int(c.m);
        EXPECT_EQ(l.ecf.GetNumECF(), QLatin1String(c.ecf)) << int(c.m);
        // Trimmed on both sides, because the FS-345 returns the field with its blanks, 18
        // characters wide.
        EXPECT_EQ(l.ecf.GetCNPJ().trimmed(), QLatin1String(c.cnpj).trimmed()) << int(c.m);
        EXPECT_EQ(l.ecf.GetUsuarioAtual(), QLatin1String(c.usuario)) << int(c.m);
    }
}

TEST(DarumaEstadoEmulador, BlocoDeContadoresUmaVezPorCicloDeDocumento)
{
    // The values go in before activation, so the first counters block the driver reads already has
    // them. The counters differ from one another, and a getter reading a neighbour's field would
    // give the wrong one.
    Linha l(Modelo::FS345, [](EmuladorDaruma& emu) {
        emu.estado().CRZ = 33;
        emu.estado().CRO = 4;
        emu.estado().GNF = 55;
        emu.estado().formasPagamento[1].total = d(u"80.00");
        emu.definirValor(QStringLiteral("COOUltimaZ"), QStringLiteral("100"));
        emu.definirValor(QStringLiteral("Troco"), QStringLiteral("2.50"));
    });
    EXPECT_EQ(l.ecf.GetNumCRZ(), QStringLiteral("0033"));
    EXPECT_EQ(l.ecf.GetNumCRO(), QStringLiteral("0004"));
    EXPECT_EQ(l.ecf.GetNumGNF(), QStringLiteral("000055"));
    // The emulated state has 100 as the last COO at the Z, and the block gives the first of the
    // new day, 101.
    EXPECT_EQ(l.ecf.GetNumCOOInicial(), QStringLiteral("000101"));
    EXPECT_EQ(l.ecf.GetTotalTroco(), d(u"2.50"));
    l.ecf.LerTotaisFormaPagamento();
    EXPECT_EQ(l.ecf.FormasPagamento()->GetObject(0)->Total, d(u"80.00"));
    // Four counters, the change and the payment totals, and the block was asked for once. No
    // document operation took place in between to empty it.
    EXPECT_EQ(l.vezes(Esc('\xF4')), 1);
}

TEST(DarumaEstadoEmulador, UltimaReducaoZDoRegistrador140)
{
    // The voucher fields are those of position 2: the total at 521 + 14 = 535 and the counter at
    // 1005 + 4 = 1009.
    const QByteArray r = Registro140({{1, "19122026"},
                                      {9, "000000000000500000"},
                                      {27, "000000000000400000"},
                                      {129, "00000000050000"},
                                      {521 + 14, "00000000003000"},
                                      {935, "000321"},
                                      {1005 + 4, "0009"}});
    Linha l(Modelo::MFD, [](EmuladorDaruma&) {});
    // The record is set after activation, so it is the call below that must fetch it from the
    // printer.
    l.emu.definirValor(QStringLiteral("DadosZ"), QString::fromLatin1(r));
    const QString z = l.ecf.GetDadosUltimaReducaoZ();
    EXPECT_TRUE(z.contains(QStringLiteral("DataMovimento = 19/12/26\r\n"))) << z.toStdString();
    EXPECT_TRUE(z.contains(QStringLiteral("NumCOO = 000321\r\n"))) << z.toStdString();
    EXPECT_TRUE(z.contains(QStringLiteral("VendaBruta = 1000,00\r\n"))) << z.toStdString();
    const TVOZaECFDadosRZ& dados = *l.ecf.DadosReducaoZClass();
    EXPECT_EQ(dados.TodasAliquotas[0]->Total, d(u"500.00"));
    // The record has only amounts. The name comes from the table the emulated printer was prepared
    // with, joined to the total by position.
    EXPECT_EQ(dados.TotalizadoresNaoFiscais[1]->Descricao, QStringLiteral("Suprimento"));
    EXPECT_EQ(dados.TotalizadoresNaoFiscais[1]->Total, d(u"30.00"));
    EXPECT_EQ(dados.TotalizadoresNaoFiscais[1]->Contador, 9);

    Linha legado(Modelo::FS345);
    EXPECT_TRUE(legado.ecf.GetDadosUltimaReducaoZ().isEmpty());
    // The frames of the activation were dropped by the constructor, so an empty list means that
    // this call sent nothing over the link.
    EXPECT_TRUE(legado.emu.comandos().isEmpty());
}

}  // namespace
