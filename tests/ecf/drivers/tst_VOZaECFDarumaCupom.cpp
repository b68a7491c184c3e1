// The Daruma driver's document operations.
//
// The first part reads the commands the operations hand to the exchange, on a driver whose exchange
// is a recording (the frame and the wire are the protocol's tests), for each of the three command
// generations: the sale's forms and fields, the refusals that send nothing, the closing, the
// cancellation with its linked receipts, the Z over an open receipt, the report blocks, the
// readings and the small commands. The second part runs whole documents on the emulated MFD printer
// through the component.
#include "DonoECFTeste.h"
#include "DriverComTabelas.h"
#include "EmuladorDaruma.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>
#include <ParPty.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>
#include <VOZaInformacoes.h>

#include <TextoAnsi.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorDaruma;
using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using plat::Decimal;

namespace {

// Amounts and quantities are written as text, so that 1.505 does not pass through a binary
// floating-point number before the driver sees it. The text is plain ASCII with a point as the
// decimal mark.
Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// Builds the three-byte head of an FS command: 0x1C, the group letter and the code. The offsets
// used further down count from this: the data of such a command begins at index 3, so mid(3, 3) on
// a register read is the register number.
QByteArray fs(char grupo, quint8 codigo)
{
    return QByteArray("\x1C") + grupo + char(codigo);
}

// The two-byte head of the ESC commands, 0x1B and the code, which carry most of what the legacy
// generations are sent. There is no group letter, so the data begins at index 2.
QByteArray esc(quint8 codigo)
{
    return QByteArray("\x1B") + char(codigo);
}

// Ends a text field of variable length. An empty field still sends its terminator, which is why an
// opening without a consumer is the head followed by three of these.
const QByteArray FF("\xFF");

// A refusal expected with this exact exception class and message. The tests compare it with what
// falhaDe caught, so the right text raised under another class fails as well.
FalhaECF invalido(const QString& texto)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"), texto};
}

// The same pair for the general error class, which the tests expect for a bad bitmap index, an
// unregistered report or payment method, and a text decoding the model cannot do.
FalhaECF erro(const QString& texto)
{
    return {QStringLiteral("EVOZaECFErro"), texto};
}

// The %1 is the width of the field in digits, filled in by each case: excede.arg(7) is the message
// for a quantity that needs an eighth digit.
const QString excede = QStringLiteral("Valor excede o tamanho do campo (%1 dígitos).");

// Picks the branch of the driver under test. FS345 and FS315 are separate values because their
// sale commands differ, in the quantity, the price and the description, although many other
// commands are tested on the FS-345 alone.
enum class Geracao { MFD, FS2000, FS345, FS315 };

// The driver with its exchange recorded. A register read (FS R 0xC8 nnn) is answered from
// `registros`; any other command from the first entry of `respostas` it begins with, else with an
// MFD reply of no error and zeros. A command in `recusados` raises its message, as many times as
// its count says (then it is taken).
class DarumaGravado : public ecfteste::DriverComTabelas<TVOZaECFDaruma> {
public:
    // One command as it left the driver, together with the time-out and the wait flag in force at
    // that moment. Both are copied because the driver changes them from one command to the next.
    struct Enviado {
        QByteArray cmd;
        int timeOut = 0;
        bool aguarda = false;
    };
    struct Recusa {
        QString mensagem;
        // How many more times the command is refused. EnviaComando_ECF counts it down, and at zero
        // the entry stays in the list but no longer applies, so a repeat of the same command gets
        // a normal reply.
        int vezes = 1;
    };

    using DriverComTabelas::DriverComTabelas;

    // Sets by hand the fields that tell the driver which printer it has, without any activation
    // exchange. The model and version arguments count for an MFD printer only; the legacy
    // generations get a fixed model and a version text of "2000", "345" or "315", whatever the
    // caller passed.
    void impressora(Geracao g, TVOZaModelosDaruma modelo = fsIndefinido, const char* versao = "010000")
    {
        fpAtivo = true;
        fpMFD = g == Geracao::MFD;
        fpTermica = fpMFD;
        fsModeloDaruma = fpMFD ? modelo : (g == Geracao::FS2000 ? fs2000 : g == Geracao::FS345 ? fs345 : fs315);
        fsNumVersao = QString::fromLatin1(fpMFD ? versao : g == Geracao::FS2000 ? "2000" : g == Geracao::FS345 ? "345" : "315");
        // Three decimals is the starting point of each bench, so 2.5 is sent as 2500 and a price
        // of 1.505 as 1505. A test that needs other scales calls decimais() afterwards, because
        // impressora() sets these again.
        fpDecimaisQtd = 3;
        fpDecimaisPreco = 3;
    }
    // The scale decides whether a number fits its field: a quantity of 99999 is 9999900 with two
    // decimals, which fills seven digits, and 99999000 with three, which is one digit too many.
    void decimais(int qtd, int preco)
    {
        fpDecimaisQtd = qtd;
        fpDecimaisPreco = preco;
    }
    bool consumidorEnviado() const { return fpConsumidor->Enviado(); }
    void colunas(int n) { fpColunas = n; }
    // Empty means that the amount due is not known, which is different from a receipt with nothing
    // left to pay. The garbled balance test depends on this difference.
    std::optional<Decimal> totalAPagar() const { return fsTotalAPagar; }
    bool emPagamento() const { return fsEmPagamento; }
    Decimal subTotal() const { return fsSubTotal; }
    QString numCupom() const { return fsNumCupom; }
    QString numCCF() const { return fsNumCCF; }
    int numUltimoItem() const { return fsNumUltimoItem; }
    QChar tipoRel() const { return fsTipoRel; }
    void setTipoRel(QChar c) { fsTipoRel = c; }
    // Reads a field the driver stored from the last reply. An absent field comes back as
    // "<nenhum>", so a test can tell it from one that was stored empty.
    QString campo(const char* nome) const
    {
        const TVOZaInformacao* i = fpRespostasComando->FindFieldByName(QString::fromLatin1(nome));
        return i ? i->AsString() : QStringLiteral("<nenhum>");
    }

    // What was sent, register reads left out.
    std::vector<QByteArray> comandos() const
    {
        // Builds a new list at each call, in the order sent, and includes refused commands because
        // these are recorded before the refusal is raised. Its indexes match those of enviados
        // only while no register has been read.
        std::vector<QByteArray> r;
        for (const Enviado& e : enviados)
            if (!e.cmd.startsWith(fs('R', 0xC8)))
                r.push_back(e.cmd);
        return r;
    }

    // Stands in for the whole exchange. The order of the checks matters: the command is recorded,
    // then register reads are answered, then refusals are tried, then prepared replies, and last
    // comes the default reply. A refusal placed before the replies lets one command fail first and
    // succeed when it is repeated.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override
    {
        // Recorded before anything can throw, so a refused command still counts as sent. The flag
        // must be read here too, since the guard below clears it on the way out.
        enviados.push_back({cmd, TimeOut(), fsAguardaImpressao});
        // The wait flag holds for one command. Clearing it through a guard covers the exits by
        // exception as well; otherwise the command after a refusal would be recorded as waiting
        // for the printer when the driver never asked for that.
        const auto fim = qScopeGuard([this] { fsAguardaImpressao = false; });
        if (cmd.startsWith(fs('R', 0xC8))) {
            // The register number is the three digits after the head: FS R 0xC8 followed by "046"
            // gives 46.
            const int n = cmd.mid(3, 3).toInt();
            const auto r = registros.find(n);
            // A register the test did not prepare behaves like a printer that stays silent. The
            // driver's handling of an unreadable register is therefore exercised simply by leaving
            // the register out of the map.
            if (r == registros.end())
                throw EVOZaECFSemResposta(QStringLiteral("registrador %1 sem resposta").arg(n));
            // The reply repeats the code byte and the three digits of the register before the
            // value and ends with a carriage return; mid(2) takes just the 0xC8 from the
            // three-byte head.
            return ":" + fs('R', 0xC8).mid(2) + cmd.mid(3, 3) + r->second + "\r";
        }
        for (auto& [inicio, recusa] : recusados)
            if (cmd.startsWith(inicio) && recusa.vezes > 0) {
                // Counted down before the throw, because nothing after the throw would run. With a
                // count of 1 the second attempt passes this loop and goes on to the prepared
                // replies.
                --recusa.vezes;
                throw EVOZaECFSemResposta(recusa.mensagem);
            }
        // The first matching prefix wins. A test that wants a new answer to a command it has
        // already prepared must insert the entry at the front, since one appended at the end would
        // never be reached.
        for (const auto& [inicio, resposta] : respostas)
            if (cmd.startsWith(inicio))
                return resposta;
        // Forty zeros of data follow the eight zeros of the status, so code that cuts fixed-width
        // fields out of a reply finds digits there even when the test prepared nothing.
        return ":00000000" + QByteArray(40, '0') + "\r";
    }
    // A second way to the same register map, with two differences from the exchange: nothing is
    // recorded in enviados, and a register that was not prepared gives an empty value instead of
    // an exception.
    QByteArray RetornaInfoECF(const QString& Registrador) override
    {
        const auto r = registros.find(Registrador.toInt());
        return r == registros.end() ? QByteArray() : r->second.trimmed();
    }
    // The state share's readings, as this printer gives them.
    QString GetNumCupom() override { return numCupomImpressora; }
    // A fixed figure that sales, adjustments and payments on the bench do not change. A test sets
    // it to what the printer is supposed to report, and any counting down seen afterwards is the
    // driver's own.
    plat::Decimal GetSubtotal() override { return subtotalImpressora; }
    bool GetHorarioVerao() override { return horarioVerao; }

    std::vector<Enviado> enviados;
    std::map<int, QByteArray> registros;
    // Pairs of a command prefix and the complete reply, from the leading colon to the carriage
    // return. It is a list rather than a map because the order decides which entry answers.
    std::vector<std::pair<QByteArray, QByteArray>> respostas;
    std::vector<std::pair<QByteArray, Recusa>> recusados;
    QString numCupomImpressora = QStringLiteral("000100");
    Decimal subtotalImpressora;
    bool horarioVerao = false;
};

// The driver on a pseudo-terminal that answers nothing: the exchange is the recording above.
struct Bancada {
    explicit Bancada(Geracao g = Geracao::MFD, TVOZaModelosDaruma modelo = fsMACH1, const char* versao = "010000")
        : dono(QStringLiteral("COM9")), ecf(&dono)
    {
        // Maps COM9 to the pseudo-terminal, so the owner built with that port name opens a
        // terminal of this process and not a real serial port.
        TVOZaDevice::DefinirCaminhoCOM(9, pty.caminho);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.impressora(g, modelo, versao);
        // the time-out each command asks for is the one recorded
        ecf.SetTimeOut(1);
    }
    // The order of these members matters. The driver receives a pointer to the owner in its
    // constructor, so the owner is declared before it, and destruction in reverse order removes
    // the driver first, then the owner, the terminal and last the port isolation.
    ecfteste::PortasCOMIsoladas portas;
    testsupport::ParPty pty;
    DonoECFTeste dono;
    DarumaGravado ecf;
};

// Sells one item with defaults for all but quantity and price. The default adjustment of "0" with
// "%" and "D" means none, and the tests that leave it so expect no adjustment command after the
// sale.
void vende(DarumaGravado& ecf, const char* qtd, const char* preco, const char* ajuste = "0", const char* tipo = "%",
           const char* desconto = "D", const char* codigo = "789", const char* descricao = "ARROZ",
           const char* unidade = "UN")
{
    ecf.VendeItem(QString::fromLatin1(codigo), plat::AnsiParaTexto(descricao), QStringLiteral("01"), d(qtd),
                  d(preco), d(ajuste), QString::fromLatin1(unidade), QString::fromLatin1(tipo),
                  QString::fromLatin1(desconto), 7);
}

// --- the sale ------------------------------------------------------------------------------------------

struct Venda {
    const char* caso;
    Geracao geracao;
    TVOZaModelosDaruma modelo;
    const char* versao;
    // Both settings are applied before the sale: arredonda asks for rounding, and descricaoGrande
    // changes two digits of the MFD sale, from "18" to "00" in the one row that sets it.
    bool arredonda, descricaoGrande;
    const char* qtd;
    const char* preco;
    const char* ajuste;
    const char* tipo;
    const char* desconto;
    std::vector<QByteArray> esperado;
    // What the driver reports for the rounding setting after the sale. It can differ from what was
    // asked: the FS-2000 and FS-315 rows ask for rounding and read back false.
    bool arredondaDepois;
};

TEST(DarumaCupom, VendaEmCadaGeracao)
{
    // The code field is padded with spaces to a width that depends on the generation: 14
    // characters on the MFD, 18 on the FS-2000 and 13 on the FS-345 and FS-315. The fields have no
    // separator, so one space more or less would shift all that follows.
    const QByteArray cod14 = "789           ";
    // Rate "01", then 2.5 in thousandths over seven digits, then 1.505 in thousandths over eight.
    // The twelve zeros stay the same in the rows with an adjustment, because on the MFD that goes
    // in a command of its own.
    const QByteArray mfd = "01" "0002500" "00001505" "000000000000";
    const QByteArray cod18 = "789               ";
    const QByteArray cod13 = "789          ";
    // The digit before an adjustment is 0 for a percentage discount, 1 for a value discount, 2 for
    // a percentage increase and 3 for a value increase. So "2" "0500" is 5.00 % more and "3"
    // "000000075" is 0.75 more. The FS-345 has a percentage form with 0 or 1 for the direction:
    // "10250" is an increase of 2.50 %. Its command follows the quantity: 1.5 fits as "0001,5"
    // under 0xE1, while 1.2346 goes under 0xDF as 1235 thousandths, rounded.
    const Venda casos[] = {
        // the sale with its rounding flag: the models after the FS-700L, and an FS-700L of a newer version
        {"MACH1 arredonda", Geracao::MFD, fsMACH1, "010000", true, false, "2.5", "1.505", "0", "%", "D",
         {fs('F', 0xCF) + mfd + "18" + cod14 + "UN " + "A" + "ARROZ" + FF}, true},
        {"FS-700M trunca", Geracao::MFD, fs700M, "010000", false, false, "2.5", "1.505", "0", "%", "D",
         {fs('F', 0xCF) + mfd + "18" + cod14 + "UN " + "T" + "ARROZ" + FF}, false},
        {"FS-700L novo", Geracao::MFD, fs700L, "010101", true, true, "2.5", "1.505", "0", "%", "D",
         {fs('F', 0xCF) + mfd + "00" + cod14 + "UN " + "A" + "ARROZ" + FF}, true},
        {"modelo desconhecido", Geracao::MFD, fsIndefinido, "", false, false, "2.5", "1.505", "0", "%", "D",
         {fs('F', 0xCF) + mfd + "18" + cod14 + "UN " + "T" + "ARROZ" + FF}, false},
        // the older models: the rounding is its own command before the sale
        {"FS-700L antigo", Geracao::MFD, fs700L, "010000", true, false, "2.5", "1.505", "0", "%", "D",
         {fs('C', 0xDB) + "A", fs('F', 0xC9) + mfd + "18" + cod14 + "UN " + "ARROZ" + FF}, true},
        {"FS-600 sem arredondar", Geracao::MFD, fs600, "010000", false, false, "2.5", "1.505", "0", "%", "D",
         {fs('F', 0xC9) + mfd + "18" + cod14 + "UN " + "ARROZ" + FF}, false},
        // an adjustment goes after the sale, on the item the printer gave
        {"MFD acrescimo 5%", Geracao::MFD, fsMACH2, "010000", false, false, "2.5", "1.505", "5", "%", "A",
         {fs('F', 0xCF) + mfd + "18" + cod14 + "UN " + "T" + "ARROZ" + FF,
          fs('F', 0xCA) + "007" + "2" "0500" "0000000"}, false},
        {"MFD desconto 1,50", Geracao::MFD, fsMACH2, "010000", false, false, "2.5", "1.505", "1.50", "$", "D",
         {fs('F', 0xCF) + mfd + "18" + cod14 + "UN " + "T" + "ARROZ" + FF,
          fs('F', 0xCA) + "007" + "1" "00000000150"}, false},
        // the FS-2000: the adjustment inside the sale, price and quantity in thousandths
        {"FS-2000 sem ajuste", Geracao::FS2000, fsIndefinido, "", true, false, "2.5", "1.505", "0", "%", "D",
         {esc(0xCA) + "01" + cod18 + "0000000000" + "0000001505" + "00002500" + "UN" + "ARROZ" + FF}, false},
        {"FS-2000 desconto 10%", Geracao::FS2000, fsIndefinido, "", false, false, "1", "4", "10", "%", "D",
         {esc(0xCA) + "01" + cod18 + "0" "00000" "1000" + "0000004000" + "00001000" + "UN" + "ARROZ" + FF}, false},
        {"FS-2000 acrescimo 0,75", Geracao::FS2000, fsIndefinido, "", false, false, "1", "4", "0.75", "$", "A",
         {esc(0xCA) + "01" + cod18 + "3" "000000075" + "0000004000" + "00001000" + "UN" + "ARROZ" + FF}, false},
        // the FS-345: the command by the quantity's decimals, the quantity as text
        {"FS-345 1,5", Geracao::FS345, fsIndefinido, "", false, false, "1.5", "2.00", "0", "%", "D",
         {esc(0xE1) + "01" + cod13 + "000" + "00000" + "000002000" + "0001,5" + "UN" + "ARROZ" + FF}, false},
        {"FS-345 1,2346", Geracao::FS345, fsIndefinido, "", false, false, "1.2346", "2.00", "0", "%", "D",
         {esc(0xDF) + "01" + cod13 + "00000" + "0000002000" + "00001235" + "UN" + "ARROZ" + FF}, false},
        // a value adjustment goes as the percentage of the item's total: 1,00 of 2 × 5,00 is 10 %
        {"FS-345 desconto em valor", Geracao::FS345, fsIndefinido, "", false, false, "2", "5.00", "1.00", "$", "D",
         {esc(0xE1) + "01" + cod13 + "000" + "01000" + "000005000" + "000002" + "UN" + "ARROZ" + FF}, false},
        {"FS-345 acrescimo 2,5%", Geracao::FS345, fsIndefinido, "", false, false, "2", "5.00", "2.5", "%", "A",
         {esc(0xE1) + "01" + cod13 + "000" + "10250" + "000005000" + "000002" + "UN" + "ARROZ" + FF}, false},
        // the FS-315: five digits of quantity, a description of 30 and a price in cents
        {"FS-315 2", Geracao::FS315, fsIndefinido, "", true, false, "2", "1.50", "0", "%", "D",
         {esc(0xD7) + "01" + cod13 + "000" + "00000" + "000000150" + "00002" + "UN" +
          QByteArray("ARROZ").leftJustified(30, ' ')}, false},
    };
    for (const Venda& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new driver for each row, because the rounding setting, the last item number and the
        // stored reply fields would carry over from one sale to the next.
        Bancada b(c.geracao, c.modelo, c.versao);
        b.ecf.SetArredondaItemMFD(c.arredonda);
        b.ecf.SetDescricaoGrande(c.descricaoGrande);
        // The reply to a sale gives the item number, 007, and then the net value in eleven digits.
        // Both sale commands are answered alike, since the model and version decide which one the
        // driver uses.
        b.ecf.respostas.push_back({fs('F', 0xCF), ":00000000" "007" " " "00000000377" "\r"});
        b.ecf.respostas.push_back({fs('F', 0xC9), ":00000000" "007" " " "00000000377" "\r"});
        vende(b.ecf, c.qtd, c.preco, c.ajuste, c.tipo, c.desconto);
        const std::vector<QByteArray> enviados = b.ecf.comandos();
        // An ASSERT and not an EXPECT, because the loop below indexes both lists by the size of
        // the first and would run past the end of a shorter one.
        ASSERT_EQ(enviados.size(), c.esperado.size());
        for (size_t i = 0; i < enviados.size(); ++i)
            EXPECT_BYTES(enviados[i], c.esperado[i]);
        EXPECT_EQ(b.ecf.ArredondaItemMFD(), c.arredondaDepois);
        // Only the MFD rows have a sale reply with these fields prepared. The legacy rows are
        // judged by the bytes sent and the rounding setting.
        if (c.geracao == Geracao::MFD) {
            EXPECT_EQ(b.ecf.numUltimoItem(), 7);
            EXPECT_EQ(b.ecf.campo("ValorLiquido"), QStringLiteral("00000000377"));
        }
    }
}

TEST(DarumaCupom, ArredondamentoRecusadoVendeSemEle)
{
    // An FS-600 is one of the models that take rounding as a separate command, so there is
    // something to refuse. On a MACH1 the same request would be the letter A inside the sale.
    Bancada b(Geracao::MFD, fs600);
    b.ecf.SetArredondaItemMFD(true);
    // Refused once only. If the driver asked for rounding again at the second item, the command
    // would be accepted and the list would hold four commands instead of the three checked below.
    b.ecf.recusados.push_back({fs('C', 0xDB), {QStringLiteral("Comando não suportado")}});
    vende(b.ecf, "1", "2");
    const std::vector<QByteArray> enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_TRUE(enviados[1].startsWith(fs('F', 0xC9)));
    EXPECT_FALSE(b.ecf.ArredondaItemMFD());
    // and it stays off for the next item: no rounding command before it
    vende(b.ecf, "1", "2");
    ASSERT_EQ(b.ecf.comandos().size(), 3u);
    EXPECT_TRUE(b.ecf.comandos()[2].startsWith(fs('F', 0xC9)));
}

// A value that does not fit its field is refused whole, before any byte: a quantity or a price cut to
// its first digits would be another one on the receipt.
TEST(DarumaCupom, QuantidadeOuValorForaDoCampoNadaEnvia)
{
    // Each number is scaled first and then measured. A price of 100000 with three decimals is
    // 100000000, nine digits for the eight of the MFD; 10000000 makes eleven for the ten of the
    // FS-2000; 1000000 makes ten for the nine of the FS-345. A percentage of 100 becomes 10000 and
    // does not fit four digits. The limit of 99999 is checked on the quantity itself, so 99999.01
    // fails whatever the scale.
    const struct {
        const char* caso;
        Geracao geracao;
        TVOZaModelosDaruma modelo;
        int decimaisQtd, decimaisPreco;
        const char* qtd;
        const char* preco;
        const char* ajuste;
        const char* tipo;
        FalhaECF falha;
    } casos[] = {
        {"acima de 99999", Geracao::MFD, fsMACH1, 2, 2, "100000", "1", "0", "%",
         invalido(QStringLiteral("Quantidade deve ser inferior a 99999."))},
        {"acima de 99999 no FS-345", Geracao::FS345, fsIndefinido, 3, 3, "99999.01", "1", "0", "%",
         invalido(QStringLiteral("Quantidade deve ser inferior a 99999."))},
        {"99999 em milésimos", Geracao::MFD, fsMACH1, 3, 2, "99999", "1", "0", "%", invalido(excede.arg(7))},
        {"99999 em milésimos, arredondando", Geracao::MFD, fs600, 3, 2, "99999", "1", "0", "%",
         invalido(excede.arg(7))},
        {"preco MFD", Geracao::MFD, fsMACH1, 2, 3, "1", "100000", "0", "%", invalido(excede.arg(8))},
        {"preco FS-2000", Geracao::FS2000, fsIndefinido, 3, 3, "1", "10000000", "0", "%", invalido(excede.arg(10))},
        {"desconto FS-2000", Geracao::FS2000, fsIndefinido, 3, 3, "1", "1", "100", "%", invalido(excede.arg(4))},
        {"preco FS-345", Geracao::FS345, fsIndefinido, 3, 3, "1", "1000000", "0", "%", invalido(excede.arg(9))},
        {"100% no FS-345", Geracao::FS345, fsIndefinido, 3, 3, "1", "1", "100", "%", invalido(excede.arg(4))},
        {"fração no FS-315", Geracao::FS315, fsIndefinido, 3, 3, "2.5", "1", "0", "%",
         invalido(QStringLiteral("Quantidade fracionária não é aceita por esta impressora."))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b(c.geracao, c.modelo);
        b.ecf.decimais(c.decimaisQtd, c.decimaisPreco);
        // With rounding on, an FS-600 is due a rounding command ahead of the sale. The refusal has
        // to come before that command too, or the printer's setting would change for a sale that
        // never happens.
        b.ecf.SetArredondaItemMFD(true);
        EXPECT_EQ(falhaDe([&] { vende(b.ecf, c.qtd, c.preco, c.ajuste, c.tipo); }), c.falha);
        // Looks at enviados and not comandos(), so that even a register read would make the test
        // fail.
        EXPECT_TRUE(b.ecf.enviados.empty());
    }
    // the largest quantity that fits goes
    Bancada b(Geracao::MFD, fsMACH1);
    // With two decimals 99999 becomes 9999900, exactly the seven digits of the field, which is the
    // upper edge of what is accepted.
    b.ecf.decimais(2, 2);
    vende(b.ecf, "99999", "1");
    ASSERT_EQ(b.ecf.comandos().size(), 1u);
    // Skips the three bytes of the head and the two of the rate to reach the seven digits of the
    // quantity.
    EXPECT_BYTES(b.ecf.comandos()[0].mid(5, 7), "9999900");
}

// --- subtotal, payment, closing ------------------------------------------------------------------------

TEST(DarumaCupom, SubtotalEPagamentosGuardamOSaldo)
{
    // On an MFD printer the amount due comes from the replies: the subtotal's reply gives the
    // total, and each payment's reply gives the signed balance that is left.
    Bancada b(Geracao::MFD, fsMACH1);
    b.ecf.subtotalImpressora = d("30.00");
    b.ecf.respostas.push_back({fs('F', 0xCE), ":00000000" "000000003000" "\r"});
    b.ecf.SubtotalizaCupom(d("-1.50"), "rodape");
    // The sign of the adjustment selects the code and is then dropped: -1.50 goes as 1, a value
    // discount, with 150 cents over twelve digits. A positive amount goes as 3.
    EXPECT_BYTES(b.ecf.comandos().back(), fs('F', 0xCE) + "1" "000000000150");
    EXPECT_EQ(b.ecf.enviados.back().timeOut, 5);
    EXPECT_EQ(b.ecf.subTotal(), d("30.00"));
    // The printer's figure is taken as it stands. Taking the discount off again in the driver
    // would give 28.50 here.
    EXPECT_EQ(b.ecf.totalAPagar(), d("30.00"));
    EXPECT_TRUE(b.ecf.emPagamento());

    // Inserted at the front so that the entry of the second payment further down, inserted the
    // same way, comes before this one and answers in its place.
    b.ecf.respostas.insert(b.ecf.respostas.begin(), {fs('F', 0xD1), ":00000000" "+000000001050" "\r"});
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("19.50"), QByteArray(100, 'x'), true, 3);
    // The observation of a payment is cut to 84 characters before its terminator, so of the
    // hundred given sixteen are lost without an error.
    EXPECT_BYTES(b.ecf.comandos().back(), fs('F', 0xD1) + "01" "000000001950" + QByteArray(84, 'x') + FF);
    EXPECT_EQ(b.ecf.enviados.back().timeOut, 2);
    EXPECT_EQ(b.ecf.totalAPagar(), d("10.50"));
    EXPECT_EQ(b.ecf.campo("Saldo"), QStringLiteral("000000001050"));

    // paid beyond the total: the change, negative
    b.ecf.respostas.insert(b.ecf.respostas.begin(), {fs('F', 0xD1), ":00000000" "-000000000050" "\r"});
    b.ecf.EfetuaPagamento(QStringLiteral("02"), d("11.00"), QByteArray(), false, 0);
    EXPECT_EQ(b.ecf.totalAPagar(), d("-0.50"));
    // A negative balance is stored as a plain number without its leading zeros, while a positive
    // one keeps the twelve digits of the reply, as in the check after the first payment.
    EXPECT_EQ(b.ecf.campo("Saldo"), QStringLiteral("-50"));
    EXPECT_TRUE(b.ecf.emPagamento());

    // a legacy printer counts down itself
    for (const Geracao g : {Geracao::FS2000, Geracao::FS345}) {
        Bancada l(g);
        l.ecf.subtotalImpressora = d("30.00");
        l.ecf.SubtotalizaCupom(d("2"), QByteArray());
        l.ecf.EfetuaPagamento(QStringLiteral("01"), d("12.25"), "obs", false, 0);
        const QByteArray esperado = QByteArray(g == Geracao::FS2000 ? "\xCE" : "\xF1");
        // Code 3 is a value increase, here 2.00 as 200 cents. The two legacy generations share the
        // layout of this command and differ in its code byte.
        EXPECT_BYTES(l.ecf.comandos()[0], "\x1B" + esperado + "3" "000000000200");
        EXPECT_BYTES(l.ecf.comandos()[1],
                     esc(g == Geracao::FS2000 ? 0xCF : 0xF2) + "01" "000000001225" "obs" + FF);
        // The subtotal read from the printer, 30.00, less the payment of 12.25. The bench reports
        // a fixed subtotal, so the increase of 2.00 does not show in it.
        EXPECT_EQ(l.ecf.totalAPagar(), d("17.75"));
        // without a subtotal, from the receipt's total: what is paid is the payment, not more
        Bancada s(g);
        s.ecf.subtotalImpressora = d("30.00");
        s.ecf.EfetuaPagamento(QStringLiteral("01"), d("12.25"), QByteArray(), false, 0);
        EXPECT_EQ(s.ecf.totalAPagar(), d("17.75"));
    }
    // a balance the printer garbled leaves the amount due to be read again, the payment made
    Bancada g;
    // The question marks make the balance unreadable while the status stays good. The payment has
    // gone through by then, so raising an error could lead the caller to pay twice.
    g.ecf.respostas.push_back({fs('F', 0xD1), ":00000000" "+00000000??50" "\r"});
    g.ecf.EfetuaPagamento(QStringLiteral("01"), d("1"), QByteArray(), false, 0);
    // Empty and not zero: zero would say that the receipt is fully paid.
    EXPECT_FALSE(g.ecf.totalAPagar().has_value());
    EXPECT_TRUE(g.ecf.emPagamento());
}

// The consumer goes in a command of its own before the closing. An MFD of version 010000 takes
// variable fields in the order document, name, address; one of version 010400 takes the FS-345
// form, three fields of 84 in the order name, address, document. The FS-2000 has fields of 27, 42
// and 42, which make 111, padded to 153 in all. The É is a single byte in each form, so the
// padding counts it once.
TEST(DarumaCupom, FechamentoComConsumidorEObservacao)
{
    const QString doc = QStringLiteral("12345678909");
    const QString nome = QStringLiteral("JOSÉ");
    const QString endereco = QStringLiteral("RUA A, 1");
    const struct {
        const char* caso;
        Geracao geracao;
        const char* versao;
        QByteArray consumidor;
        QByteArray fechamento;
        int timeOut;
    } casos[] = {
        {"MFD", Geracao::MFD, "010000", fs('F', 0xF0) + "12345678909" + FF + "JOS\xC9" + FF + "RUA A, 1" + FF,
         fs('F', 0xD2) + "0" + "a\r\nb" + FF, 5},
        {"MFD 010400", Geracao::MFD, "010400",
         esc(0xC9) + QByteArray("JOS\xC9").leftJustified(84) + QByteArray("RUA A, 1").leftJustified(84) +
             QByteArray("12345678909").leftJustified(84),
         fs('F', 0xD2) + "0" + "a\r\nb" + FF, 5},
        {"FS-2000", Geracao::FS2000, "",
         esc(0xD0) + (QByteArray("12345678909").leftJustified(27) + QByteArray("JOS\xC9").leftJustified(42) +
                      QByteArray("RUA A, 1").leftJustified(42))
                         .leftJustified(153),
         esc(0xD1) + "a\r\nb" + FF, 10},
        {"FS-345", Geracao::FS345, "",
         esc(0xC9) + QByteArray("JOS\xC9").leftJustified(84) + QByteArray("RUA A, 1").leftJustified(84) +
             QByteArray("12345678909").leftJustified(84),
         esc(0xF3) + "a\r\nb" + FF, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b(c.geracao, fsMACH1, c.versao);
        b.ecf.consumidorNaoEnviado(doc, nome, endereco);
        // The reply to the closing on an MFD: six digits of COO and twelve of total, so 4550 is
        // 45.50. It replaces the subtotal the driver held.
        b.ecf.respostas.push_back({fs('F', 0xD2), ":00000000" "000123" "000000004550" "\r"});
        // A bare line feed in the observation must reach the printer as CR LF, on each of the
        // generations in the table.
        b.ecf.FechaCupom("a\nb", 0);
        ASSERT_EQ(b.ecf.comandos().size(), 2u);
        EXPECT_BYTES(b.ecf.comandos()[0], c.consumidor);
        EXPECT_BYTES(b.ecf.comandos()[1], c.fechamento);
        // Indexes enviados directly, so the checks hold as long as the consumer and the closing
        // are the first two commands. A register read added ahead of them would shift both.
        EXPECT_TRUE(b.ecf.enviados[0].aguarda);
        EXPECT_TRUE(b.ecf.enviados[1].aguarda);
        EXPECT_EQ(b.ecf.enviados[1].timeOut, c.timeOut);
        EXPECT_TRUE(b.ecf.consumidorEnviado());
        if (c.geracao == Geracao::MFD) {
            EXPECT_EQ(b.ecf.campo("COO"), QStringLiteral("000123"));
            EXPECT_EQ(b.ecf.subTotal(), d("45.50"));
        }
    }

    // a refused consumer does not keep the receipt open; a CR LF given stays one
    Bancada b;
    b.ecf.consumidorNaoEnviado(doc, nome, endereco);
    // The default bench is a MACH1 of version 010000, which sends the consumer with F 0xF0; that
    // is the command to refuse here.
    b.ecf.recusados.push_back({fs('F', 0xF0), {QStringLiteral("Já identificou o consumidor")}});
    b.ecf.FechaCupom("linha 1\r\nlinha 2", 2);
    ASSERT_EQ(b.ecf.comandos().size(), 2u);
    // The bitmap goes ahead of the observation as ESC, B and its index. The literal is split after
    // \x1B because a hexadecimal escape takes all the hex digits that follow it, and B and 2 are
    // both hex digits.
    EXPECT_BYTES(b.ecf.comandos()[1], fs('F', 0xD2) + "0" + "\x1B" "B2" + "linha 1\r\nlinha 2" + FF);
    // Counted as sent even though it was refused, so the driver does not offer the same consumer
    // again.
    EXPECT_TRUE(b.ecf.consumidorEnviado());
}

TEST(DarumaCupom, IndiceDoBitmap)
{
    Bancada b;
    // The index is checked before the closing command goes out, so a wrong one leaves the receipt
    // open and the call can be repeated with another value.
    EXPECT_EQ(falhaDe([&] { b.ecf.FechaCupom("obs", 6); }),
              erro(QStringLiteral("Indice do bitmap deve ser um valor entre 1 e 5, ou 0 para nenhum.")));
    EXPECT_TRUE(b.ecf.comandos().empty());
    // a bar code takes the picture's place
    b.ecf.FechaCupom("<ean13>7891234567895</ean13>", 3);
    ASSERT_EQ(b.ecf.comandos().size(), 1u);
    EXPECT_BYTES(b.ecf.comandos()[0], fs('F', 0xD2) + "0" + "<ean13>7891234567895</ean13>" + FF);
    // The bitmap index works here as in the closing, and the amount has eleven digits where the
    // payments have twelve: 50.00 is 00000005000.
    b.ecf.Suprimento(d("50"), "troco", QString(), QString(), 5);
    EXPECT_BYTES(b.ecf.comandos()[1], fs('F', 0xEC) + "00000005000" + "\x1B" "B5" "troco" + FF);
    b.ecf.Sangria(d("12.34"), QByteArray(700, 'o'), QString(), QString(), 0);
    // The observation is cut at 619 characters, so 81 of the 700 are dropped without an error.
    // Index 0 sends no bitmap prefix at all.
    EXPECT_BYTES(b.ecf.comandos()[2], fs('F', 0xE3) + "00000001234" + QByteArray(619, 'o') + FF);
}

// --- cancelling ----------------------------------------------------------------------------------------

TEST(DarumaCupom, CancelamentoSemDocumentoNadaMaisEnvia)
{
    Bancada b;
    // Register 46 answers whether there is a document to cancel; "0" is no.
    b.ecf.registros[46] = "0";
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }),
              invalido(QStringLiteral("Não existe documento para cancelar.")));
    // Counts all that was sent, so the single entry is the register read itself and the cancel
    // command never left.
    ASSERT_EQ(b.ecf.enviados.size(), 1u);
    EXPECT_BYTES(b.ecf.enviados[0].cmd, fs('R', 0xC8) + "046");
}

// Register 50 gives the COO of the receipt and the printer's current COO is two higher, so 000101
// and 000102 are taken as its linked receipts. They are reversed from the newest down, each
// reversal standing between two 0xD6 commands, the one that closes a linked receipt, and the
// receipt itself is cancelled last.
TEST(DarumaCupom, CancelamentoEstornaOsVinculadosDepoisDoCupom)
{
    Bancada b;
    b.ecf.registros[46] = "1";
    b.ecf.registros[50] = "000100";
    b.ecf.registros[56] = "0";
    b.ecf.numCupomImpressora = QStringLiteral("000102");
    b.ecf.respostas.push_back({fs('F', 0xD3), ":00000000" "000103" "000045" "000000001990" "\r"});
    b.ecf.CancelaCupom(0);
    const std::vector<QByteArray> esperado = {
        fs('F', 0xD6), fs('F', 0xDA) + "000102" + FF + FF + FF, fs('F', 0xD6),
        fs('F', 0xD6), fs('F', 0xDA) + "000101" + FF + FF + FF, fs('F', 0xD6),
        fs('F', 0xD3)};
    const std::vector<QByteArray> enviados = b.ecf.comandos();
    ASSERT_EQ(enviados.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_BYTES(enviados[i], esperado[i]);
    }
    for (const auto& e : b.ecf.enviados)
        if (!e.cmd.startsWith(fs('R', 0xC8))) {
            // The longer time-out has to hold for each command of the chain, not just for the
            // final cancel.
            EXPECT_EQ(e.timeOut, 15);
        }
    EXPECT_EQ(b.ecf.campo("ValorCancelado"), QStringLiteral("000000001990"));
    // The reply names a COO and a CCF, yet the driver keeps neither: both stored numbers are empty
    // after the cancel.
    EXPECT_TRUE(b.ecf.numCupom().isEmpty());
    EXPECT_TRUE(b.ecf.numCCF().isEmpty());

    // the reversal failing does not stop the cancel
    Bancada f;
    f.ecf.registros[46] = "1";
    f.ecf.registros[50] = "000100";
    f.ecf.numCupomImpressora = QStringLiteral("000102");
    // Refuses the first reversal. The rest of the chain is then given up: no second 0xD6 follows,
    // 000101 is not tried, and the third command is already the cancel of the receipt.
    f.ecf.recusados.push_back({fs('F', 0xDA), {QStringLiteral("CCD não encontrado")}});
    f.ecf.CancelaCupom(0);
    const std::vector<QByteArray> c = f.ecf.comandos();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_BYTES(c[0], fs('F', 0xD6));
    EXPECT_BYTES(c[2], fs('F', 0xD3));

    // nor does a register 50 that names no COO
    Bancada g;
    g.ecf.registros[46] = "1";
    // Without a readable COO there is no range of linked receipts to work through, so no reversal
    // is sent and the cancel goes out alone.
    g.ecf.registros[50] = "??????";
    g.ecf.CancelaCupom(0);
    ASSERT_EQ(g.ecf.comandos().size(), 1u);
    EXPECT_BYTES(g.ecf.comandos()[0], fs('F', 0xD3));
}

TEST(DarumaCupom, ReducaoZComCupomAbertoCancelaEReduzDeNovo)
{
    const QDateTime quando(QDate(2026, 12, 19), QTime(23, 5, 9));
    // The date and time go as day, month, two-digit year, hour, minute and second: 19/12/2026
    // 23:05:09 becomes 191226230509.
    const QByteArray z = fs('F', 0xEA) + "191226230509";
    // The complete text of a refusal for an open receipt, with its extended error 078. The
    // different message in the last block below does not lead to a cancel, so the driver tells the
    // cases apart by what the exception carries.
    const QString aberto = QStringLiteral("Erro retornado pela Impressora: Daruma\r\n\r\nErro estendido (078 -> CF aberto)");
    {
        Bancada b;
        b.ecf.registros[46] = "1";
        // Equal to the bench's current COO, so the receipt has no linked receipts and the cancel
        // between the two attempts is a single command.
        b.ecf.registros[50] = "000100";
        b.ecf.recusados.push_back({z, {aberto}});
        b.ecf.ReducaoZ(quando);
        const std::vector<QByteArray> c = b.ecf.comandos();
        ASSERT_EQ(c.size(), 3u);
        EXPECT_BYTES(c[0], z);
        EXPECT_BYTES(c[1], fs('F', 0xD3));
        EXPECT_BYTES(c[2], z);
        // The repeated Z must carry its own wait flag and time-out, because the cancel sent in
        // between has used the flag up.
        EXPECT_TRUE(b.ecf.enviados.back().aguarda);
        EXPECT_EQ(b.ecf.enviados.back().timeOut, 15);
    }
    {
        // a second refusal is the Z's failure
        Bancada b;
        b.ecf.registros[46] = "1";
        // Refused twice: the driver cancels and repeats once, then lets the second refusal
        // through. The three commands counted below show that it does not go round again.
        b.ecf.recusados.push_back({z, {aberto, 2}});
        EXPECT_EQ(falhaDe([&] { b.ecf.ReducaoZ(quando); }).mensagem, aberto);
        EXPECT_EQ(b.ecf.comandos().size(), 3u);
    }
    {
        // any other refusal at once, nothing cancelled
        Bancada b;
        b.ecf.recusados.push_back({z, {QStringLiteral("Já emitiu RZ de hoje")}});
        EXPECT_EQ(falhaDe([&] { b.ecf.ReducaoZ(quando); }).mensagem, QStringLiteral("Já emitiu RZ de hoje"));
        // Not even a register was read, so the driver did not start looking for a document to
        // cancel.
        EXPECT_EQ(b.ecf.enviados.size(), 1u);
    }
}

// --- reports -------------------------------------------------------------------------------------------

// The fitted text in blocks of at most 619 characters, each ending at a line; together they are the
// text, nothing lost or doubled.
TEST(DarumaCupom, RelatorioEmBlocosDe619)
{
    QByteArray texto;
    for (int i = 1; i <= 200; ++i)
        texto += "linha " + QByteArray::number(i).rightJustified(3, '0') + " do relatorio gerencial\n";
    Bancada b;
    // Each line of the text is 32 characters, so 48 columns leave them unbroken and the joined
    // blocks can be compared with the original byte for byte.
    b.ecf.colunas(48);
    // Register 56 names the open document; 4 is a management report, the same value that makes
    // FechaRelatorio send 0xE8.
    b.ecf.registros[56] = "4";
    b.ecf.LinhaRelatorioGerencial(texto, 2);
    QByteArray junto;
    const std::vector<QByteArray> c = b.ecf.comandos();
    ASSERT_GT(c.size(), 5u);
    for (size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(int(i));
        ASSERT_TRUE(c[i].startsWith(fs('F', 0xE7) + "\x1B" "B2"));
        ASSERT_TRUE(c[i].endsWith("\n" + FF));
        // Takes off the three bytes of the head, the three of the bitmap command that each block
        // repeats, and the terminator at the end.
        const QByteArray bloco = c[i].mid(6, c[i].size() - 7);
        EXPECT_LE(bloco.size(), 619);
        if (i + 1 < c.size()) {
            EXPECT_GT(bloco.size() + 33, 619);  // a block takes all the lines that fit
        }
        // The time-out grows with the block, one second for four lines. Eighteen lines of 33 bytes
        // make 594 and a nineteenth would pass 619, so a full block asks for 18 / 4 = 4 seconds
        // and also waits for the printer. The last block holds the remaining two lines, which
        // gives 0, raised to the bench's 1, and does not wait.
        EXPECT_EQ(b.ecf.enviados[i].timeOut, qMax(1, int(bloco.count('\n')) / 4));  // never below the configured one
        EXPECT_EQ(b.ecf.enviados[i].aguarda, bloco.count('\n') / 4 > 3);
        junto += bloco;
    }
    // Comparing the joined blocks with the text finds a line lost, doubled or out of order at a
    // block's edge, which the size checks alone would miss.
    EXPECT_BYTES(junto, texto);
    EXPECT_EQ(b.ecf.tipoRel(), QLatin1Char('G'));

    // a linked receipt goes with its own command; a line longer than the columns is broken
    Bancada v;
    v.ecf.colunas(10);
    // The kind of report decides the command for its lines: V sends them with 0xD5, while a
    // management report uses 0xE7.
    v.ecf.setTipoRel(QLatin1Char('V'));
    v.ecf.LinhaCupomVinculado("0123456789ABCDE\nfim");
    ASSERT_EQ(v.ecf.comandos().size(), 1u);
    // The first line is broken after ten characters, and the last one gets the line feed it did
    // not have.
    EXPECT_BYTES(v.ecf.comandos()[0], fs('F', 0xD5) + "0123456789\nABCDE\nfim\n" + FF);

    // the legacy printers, one command per line
    for (const Geracao g : {Geracao::FS2000, Geracao::FS345}) {
        Bancada l(g);
        l.ecf.colunas(10);
        // The CR LF counts as one line end: the carriage return is gone from the commands sent,
        // and no empty line appears between the two texts.
        l.ecf.LinhaRelatorioGerencial("0123456789ABCDE\r\nfim", 0);
        const QByteArray p = esc(g == Geracao::FS2000 ? 0xD7 : 0xD5);
        const std::vector<QByteArray> esperado = {p + "0123456789\n", p + "ABCDE\n", p + "fim\n"};
        EXPECT_EQ(l.ecf.comandos(), esperado);
    }
}

TEST(DarumaCupom, AbreEFechaRelatorios)
{
    Bancada b;
    // Two reports with a gap at 02, so the test shows that the number is looked up by its index
    // and not by its place in the list, where the second entry would answer to 2.
    b.ecf.relatorios().New()->Indice = QStringLiteral("01");
    b.ecf.relatorios().New()->Indice = QStringLiteral("03");
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreRelatorioGerencial(2); }),
              erro(QStringLiteral("Relatório Gerencial: 02 não foi cadastrado.")));
    EXPECT_TRUE(b.ecf.comandos().empty());
    b.ecf.AbreRelatorioGerencial(3);
    b.ecf.AbreRelatorioGerencial(0);
    // The second call asked for report 0, which opens 01. Both numbers go as two digits.
    const std::vector<QByteArray> abertos = {fs('F', 0xE6) + "03", fs('F', 0xE6) + "01"};
    EXPECT_EQ(b.ecf.comandos(), abertos);
    EXPECT_TRUE(b.ecf.enviados.back().aguarda);
    EXPECT_EQ(b.ecf.tipoRel(), QLatin1Char('G'));

    // the closing by the open document register 56 names
    const struct {
        const char* r56;
        std::vector<QByteArray> esperado;
    } fechas[] = {{"2", {fs('F', 0xE2)}}, {"3", {fs('F', 0xD6)}}, {"4", {fs('F', 0xE8)}}, {"0", {}}, {"", {}}};
    for (const auto& f : fechas) {
        SCOPED_TRACE(f.r56);
        Bancada m;
        m.ecf.setTipoRel(QLatin1Char('V'));
        m.ecf.registros[56] = f.r56;
        m.ecf.FechaRelatorio();
        EXPECT_EQ(m.ecf.comandos(), f.esperado);
        EXPECT_EQ(m.ecf.tipoRel(), QLatin1Char(' '));
    }
    // a legacy printer by its status reply
    const struct {
        Geracao g;
        QByteArray resposta;
        std::vector<QByteArray> esperado;
    } legados[] = {
        {Geracao::FS2000, ":00000" "3" "\r", {esc(0xEB), esc(0xD8)}},
        {Geracao::FS2000, ":00000" "1" "\r", {esc(0xEB)}},
        {Geracao::FS345, ":000000" "0" "\r", {esc(0xEF), esc(0xD4)}},
        {Geracao::FS345, ":000000" "1" "\r", {esc(0xEF)}},
    };
    for (const auto& l : legados) {
        SCOPED_TRACE(l.resposta.constData());
        Bancada m(l.g);
        m.ecf.respostas.push_back({esc(l.g == Geracao::FS2000 ? 0xEB : 0xEF), l.resposta});
        m.ecf.FechaRelatorio();
        EXPECT_EQ(m.ecf.comandos(), l.esperado);
    }
}

// A one-letter code becomes a number by its place from A: A is 1, and lower case goes on after it,
// so b is 98 - 64 = 34. Codes of two characters go unchanged, even "1A", and spaces around a code
// are dropped.
TEST(DarumaCupom, VinculadoComAFormaDePagamento)
{
    const struct {
        const char* codigo;
        QByteArray enviado;
    } casos[] = {{"A", "01"}, {"b", "34"}, {" C ", "03"}, {"05", "05"}, {"1A", "1A"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        Bancada b;
        b.ecf.consumidorNaoEnviado(QStringLiteral("12345678909"), QStringLiteral("ANA"), QString());
        // The COO is trimmed and filled with zeros to six digits, and 10.5 becomes 1050 cents over
        // twelve.
        b.ecf.AbreCupomVinculado(QStringLiteral(" 123 "), QString::fromLatin1(c.codigo), QString(), d("10.5"));
        ASSERT_EQ(b.ecf.comandos().size(), 1u);
        // The consumer travels inside the opening itself, as three terminated fields of which the
        // address is empty here. It is then marked as sent, so no separate consumer command
        // follows.
        EXPECT_BYTES(b.ecf.comandos()[0], fs('F', 0xD4) + c.enviado + "01" "000123" "000000001050" +
                                              "12345678909" + FF + "ANA" + FF + FF);
        EXPECT_EQ(b.ecf.tipoRel(), QLatin1Char('V'));
        EXPECT_TRUE(b.ecf.consumidorEnviado());
    }
    Bancada f2(Geracao::FS2000);
    f2.ecf.AbreCupomVinculado(QStringLiteral("77"), QStringLiteral("03"), QString(), d("1"));
    EXPECT_BYTES(f2.ecf.comandos()[0], esc(0xD5) + "03" "000077" "000000000100");
    EXPECT_EQ(f2.ecf.enviados[0].timeOut, 8);

    Bancada f3(Geracao::FS345);
    // The FS-345 looks the payment method up in its table first. With 01 alone registered, 09 is
    // refused before anything is sent.
    f3.ecf.formas().New()->Indice = QStringLiteral("01");
    EXPECT_EQ(falhaDe([&] { f3.ecf.AbreCupomVinculado(QStringLiteral("77"), QStringLiteral("09"), QString(), d("1")); }),
              erro(QStringLiteral("Forma de Pagamento: 09 não foi cadastrada.")));
    EXPECT_TRUE(f3.ecf.comandos().empty());
}

// --- the command table ---------------------------------------------------------------------------------

TEST(DarumaCupom, ComandosPorGeracao)
{
    const QDateTime ini(QDate(2026, 12, 1), QTime(0, 0));
    const QDateTime fim(QDate(2026, 12, 11), QTime(0, 0));
    const QDateTime z(QDate(2026, 12, 19), QTime(18, 30, 0));
    QStringList linhas;
    // An empty set asks for all kinds of document, which the MFD readings send as 31 flags of 1.
    const TVOZaECFTipoDocumentoSet todos;
    const QByteArray flags(31, '1');
    struct Caso {
        const char* caso;
        Geracao g;
        std::function<void(DarumaGravado&)> acao;
        // An empty list is a statement too: on that generation the operation must send no command,
        // and it must return without an error.
        std::vector<QByteArray> esperado;
        // Zero means that the time-out is not checked in that row. Where it is given it is
        // compared with the last entry of enviados.
        int timeOut;  // of the last command
    };
    const Caso casos[] = {
        {"abre MFD", Geracao::MFD, [](DarumaGravado& e) { e.AbreCupom(); }, {fs('F', 0xC8) + FF + FF + FF}, 0},
        {"abre FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.AbreCupom(); }, {esc(0xC8)}, 8},
        {"abre FS-345", Geracao::FS345, [](DarumaGravado& e) { e.AbreCupom(); }, {esc(0xC8)}, 8},
        {"cancela item MFD", Geracao::MFD, [](DarumaGravado& e) { e.CancelaItemVendido(12); },
         {fs('F', 0xCB) + "012"}, 0},
        {"cancela item FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.CancelaItemVendido(12); },
         {esc(0xCC) + "012"}, 0},
        {"cancela item FS-345", Geracao::FS345, [](DarumaGravado& e) { e.CancelaItemVendido(12); },
         {esc(0xCD) + "012"}, 0},
        {"cancela parte", Geracao::MFD, [](DarumaGravado& e) { e.CancelaItemVendidoParcial(3, d("1.5")); },
         {fs('F', 0xCC) + "003" "0001500"}, 0},
        {"cancela parte FS-2000", Geracao::FS2000,
         [](DarumaGravado& e) { e.CancelaItemVendidoParcial(3, d("1.5")); }, {}, 0},
        {"cancela ajuste do item", Geracao::MFD,
         [](DarumaGravado& e) { e.CancelaDescontoAcrescimoItem(4, QStringLiteral("A")); }, {fs('F', 0xCD) + "004"}, 0},
        {"Inmetro", Geracao::MFD, [](DarumaGravado& e) { e.LegendaInmetroProximoItem(); }, {fs('C', 0xD7) + "1"}, 0},
        {"cancela ajuste do subtotal", Geracao::MFD,
         [](DarumaGravado& e) { e.CancelaDescontoAcrescimoSubTotal(QLatin1Char('A')); }, {fs('F', 0xD0) + "1"}, 0},
        {"estorna pagamento", Geracao::MFD,
         [](DarumaGravado& e) { e.EstornaPagamento(QStringLiteral("01"), QStringLiteral("02"), d("3"), "x"); },
         {fs('F', 0xE4) + "0102" "000000000300" "x" + FF}, 0},
        {"estorna pagamento FS-345", Geracao::FS345,
         [](DarumaGravado& e) { e.EstornaPagamento(QStringLiteral("01"), QStringLiteral("02"), d("3"), "x"); }, {}, 0},
        {"cancela FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.CancelaCupom(0); },
         {esc(0xD3), esc(0xEB)}, 0},
        {"cancela FS-345", Geracao::FS345, [](DarumaGravado& e) { e.CancelaCupom(0); },
         {esc(0xCE), esc(0xEF)}, 0},
        {"não fiscal MFD", Geracao::MFD,
         [](DarumaGravado& e) {
             // The consumer's fields are trimmed, the item goes without its observation, and the
             // increase of 0.50 is again code 3 with twelve digits. The closing turns the line
             // feed into CR LF as it does on a fiscal receipt.
             e.AbreNaoFiscal(QStringLiteral(" 1 "), QStringLiteral(" N "), QStringLiteral(" E "));
             e.RegistraItemNaoFiscal(QStringLiteral("05"), d("2.5"), "obs");
             e.SubtotalizaNaoFiscal(d("0.5"), QByteArray());
             e.EfetuaPagamentoNaoFiscal(QStringLiteral("01"), d("3"), "p", false);
             e.FechaNaoFiscal("a\nb", 0);
         },
         {fs('F', 0xDB) + "1" + FF + "N" + FF + "E" + FF, fs('F', 0xDC) + "05" "00000000250" "000000000000",
          fs('F', 0xDF) + "3" "000000000050", fs('F', 0xE1) + "01" "000000000300" "p" + FF,
          fs('F', 0xE2) + "a\r\nb" + FF},
         0},
        {"não fiscal FS-345", Geracao::FS345,
         [](DarumaGravado& e) {
             // On the FS-345 only the item and the payment produce a command; the opening, the
             // subtotal and the closing pass without sending anything. Here the item keeps its
             // observation, and the payment uses the same 0xF2 as a fiscal receipt.
             e.AbreNaoFiscal(QStringLiteral("1"), QString(), QString());
             e.RegistraItemNaoFiscal(QStringLiteral("05"), d("2.5"), "obs");
             e.SubtotalizaNaoFiscal(d("0.5"), QByteArray());
             e.EfetuaPagamentoNaoFiscal(QStringLiteral("01"), d("3"), "p", false);
             e.FechaNaoFiscal("a\nb", 0);
         },
         {esc(0xD9) + "05" "0000000000000" "000000000250" "obs" + FF, esc(0xF2) + "01" "000000000300" "p" + FF}, 2},
        {"cancela não fiscal MFD", Geracao::MFD, [](DarumaGravado& e) { e.CancelaNaoFiscal(); }, {fs('F', 0xE5)}, 0},
        {"cancela item não fiscal", Geracao::FS2000, [](DarumaGravado& e) { e.CancelaItemNaoFiscal(2); },
         {fs('F', 0xDD) + "002"}, 0},
        {"relatório FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.AbreRelatorioGerencial(1); }, {esc(0xD6)}, 30},
        {"relatório FS-345", Geracao::FS345, [](DarumaGravado& e) { e.AbreRelatorioGerencial(1); }, {esc(0xD3)}, 30},
        {"segunda via", Geracao::FS345, [](DarumaGravado& e) { e.SegundaViaVinculado(); }, {fs('F', 0xD8)}, 0},
        {"reimpressão", Geracao::MFD, [](DarumaGravado& e) { e.ReimpressaoVinculado(); }, {fs('F', 0xD9)}, 0},
        {"X MFD", Geracao::MFD, [](DarumaGravado& e) { e.LeituraX(); }, {fs('F', 0xEB) + "0"}, 0},
        {"X FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.LeituraX(); }, {esc(0xFA)}, 40},
        {"X FS-345", Geracao::FS345, [](DarumaGravado& e) { e.LeituraX(); }, {esc(0xCF)}, 40},
        {"X serial MFD", Geracao::MFD, [&](DarumaGravado& e) { e.LeituraXSerial(linhas); }, {fs('F', 0xEB) + "1"}, 10},
        {"X serial FS-2000", Geracao::FS2000, [&](DarumaGravado& e) { e.LeituraXSerial(linhas); }, {}, 0},
        {"Z FS-2000", Geracao::FS2000, [&](DarumaGravado& e) { e.ReducaoZ(z); }, {esc(0xFC) + "191226183000"}, 180},
        {"Z FS-345", Geracao::FS345, [&](DarumaGravado& e) { e.ReducaoZ(z); }, {esc(0xD0) + "191226183000"}, 180},
        {"MF por CRZ MFD", Geracao::MFD, [](DarumaGravado& e) { e.LeituraMemoriaFiscal(3, 8, true); },
         {fs('F', 0xE9) + "2" "000003" "000008"}, 30},
        {"MF por data FS-2000", Geracao::FS2000, [&](DarumaGravado& e) { e.LeituraMemoriaFiscal(ini, fim, false); },
         {esc(0xFB) + "x" "011226" "111226"}, 40},
        {"MF por CRZ FS-345", Geracao::FS345, [](DarumaGravado& e) { e.LeituraMemoriaFiscal(3, 8, false); },
         {esc(0xD1) + "x" "000003" "000008"}, 30},
        {"MF serial MFD", Geracao::MFD, [&](DarumaGravado& e) { e.LeituraMemoriaFiscalSerial(ini, fim, linhas, false); },
         {fs('F', 0xE9) + "1" "011226" "111226"}, 40},
        {"MF serial FS-2000", Geracao::FS2000,
         [&](DarumaGravado& e) { e.LeituraMemoriaFiscalSerial(3, 8, linhas, true); },
         {esc(0xD1) + "S" "000003" "000008"}, 30},
        {"MFD por COO", Geracao::MFD, [&](DarumaGravado& e) { e.LeituraMFDSerial(10, 12, linhas, todos); },
         {fs('R', 0xC9) + "024" "000010" "000012" "12" + flags}, 30},
        {"MFD por data", Geracao::FS345, [&](DarumaGravado& e) { e.LeituraMFDSerial(ini, fim, linhas, todos); },
         {fs('R', 0xC9) + "024" "011226" "111226" "11" + flags}, 320},
        {"gaveta", Geracao::MFD, [](DarumaGravado& e) { e.AbreGaveta(); }, {"\x1Bp000", esc(0xE6)}, 5},
        {"verão MFD", Geracao::MFD, [](DarumaGravado& e) { e.MudaHorarioVerao(true); }, {fs('C', 0xC8) + "1"}, 0},
        {"verão FS-345", Geracao::FS345, [](DarumaGravado& e) { e.MudaHorarioVerao(false); },
         {esc(0xE4) + "XXXXX" "0" + QByteArray(34, 'X')}, 0},
        {"verão invertido", Geracao::MFD, [](DarumaGravado& e) { e.MudaHorarioVerao(); }, {fs('C', 0xC8) + "1"}, 0},
        {"arredondamento", Geracao::MFD, [](DarumaGravado& e) { e.MudaArredondamento(true); },
         {esc(0xE4) + "XXXX" "1" + QByteArray(35, 'X')}, 0},
        {"agulhas FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.ImpactoAgulhas(3); },
         {esc(0xE4) + QByteArray(13, 'X') + "2" + QByteArray(26, 'X')}, 0},
        {"agulhas fracas", Geracao::FS345, [](DarumaGravado& e) { e.ImpactoAgulhas(1); },
         {esc(0xE4) + QByteArray(13, 'X') + "0" + QByteArray(26, 'X')}, 0},
        {"agulhas MFD", Geracao::MFD, [](DarumaGravado& e) { e.ImpactoAgulhas(3); }, {}, 0},
        {"operador MFD", Geracao::MFD, [](DarumaGravado& e) { e.IdentificaOperador(QStringLiteral("MARIA")); },
         {fs('C', 0xD1) + QByteArray("MARIA").leftJustified(20)}, 0},
        {"operador FS-2000", Geracao::FS2000, [](DarumaGravado& e) { e.IdentificaOperador(QStringLiteral("MARIA")); },
         {esc(0xDA) + "O" + QByteArray("MARIA").leftJustified(20)}, 0},
        {"PAF", Geracao::FS345,
         [](DarumaGravado& e) { e.IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0"), QStringLiteral("ABCDEF")); },
         {fs('C', 0xD6) + QByteArray("ABCDEF").leftJustified(42) + QByteArray("KESTRUNOVA 1.0").leftJustified(42)}, 0},
        {"cheque cancelado", Geracao::MFD, [](DarumaGravado& e) { e.CancelaImpressaoCheque(); }, {"\x1BmE"}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b(c.g, fsMACH1);
        // The daylight saving row that passes no argument sends the opposite of this, so it
        // expects a 1.
        b.ecf.horarioVerao = false;
        // These two status replies say that no report is open, at the digit each legacy model is
        // read by. The cancel rows for the FS-2000 and FS-345 therefore end with the status query
        // and send no closing after it.
        b.ecf.respostas.push_back({esc(0xEB), ":000000\r"});
        b.ecf.respostas.push_back({esc(0xEF), ":0000001\r"});
        c.acao(b.ecf);
        EXPECT_EQ(b.ecf.comandos(), c.esperado);
        if (!c.esperado.empty() && c.timeOut) {
            EXPECT_EQ(b.ecf.enviados.back().timeOut, c.timeOut);
        }
    }
}

// Register 113 says whether the printer has a cutter. The MACH models take a byte after the
// command, 0 for a partial cut and 1 for a full one, while the FS-600 takes the bare command. The
// zero byte is built as QByteArray(1, '\0') because a literal "\0" would be read as an empty
// string.
TEST(DarumaCupom, CorteDoPapel)
{
    const struct {
        const char* caso;
        TVOZaModelosDaruma modelo;
        const char* r113;
        bool parcial;
        std::vector<QByteArray> esperado;
    } casos[] = {
        {"MACH parcial", fsMACH1, "1", true, {fs('N', 0xCA) + QByteArray(1, '\0')}},
        {"MACH total", fsMACH3, "1", false, {fs('N', 0xCA) + "\x01"}},
        {"FS-600", fs600, "1", true, {fs('N', 0xCA)}},
        // without a cutter, or on the FS-700L: three blank lines to tear by hand
        {"sem guilhotina", fsMACH1, "0", true, {fs('F', 0xE7) + "\n\n\n" + FF}},
        {"FS-700L", fs700L, "1", true, {fs('F', 0xE7) + "\n\n\n" + FF}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b(Geracao::MFD, c.modelo);
        b.ecf.registros[113] = c.r113;
        // Register 56 at 4 says that a management report is open, so the blank lines can go out as
        // a line of that report in the rows without a cut.
        b.ecf.registros[56] = "4";
        b.ecf.CortaPapel(c.parcial);
        EXPECT_EQ(b.ecf.comandos(), c.esperado);
    }
}

// There are 31 flags: 18 that follow the set and 13 that are 1 in each case. An empty set and
// docTodos alone both give all ones, but docTodos beside a named kind adds nothing: with docLMF
// just the eighteenth of the first 18 is set. docNenhum sets no flag.
TEST(DarumaCupom, DocumentosToStr)
{
    const struct {
        const char* caso;
        TVOZaECFTipoDocumentoSet docs;
        QByteArray esperado;
    } casos[] = {
        {"vazio", {}, QByteArray(31, '1')},
        {"todos", {docTodos}, QByteArray(31, '1')},
        {"CF e RZ", {docCF, docRZ}, "101" + QByteArray(15, '0') + QByteArray(13, '1')},
        {"todos com LMF", {docTodos, docLMF}, QByteArray(17, '0') + "1" + QByteArray(13, '1')},
        {"sangria e RG", {docSangria, docRG, docNenhum}, QByteArray(13, '0') + "100" "1" "0" + QByteArray(13, '1')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_BYTES(TVOZaECFDaruma::DocumentosToStr(c.docs), c.esperado);
    }
}

TEST(DarumaCupom, ChequePassoAPasso)
{
    const QDateTime data(QDate(2026, 12, 20), QTime(10, 0));
    // The five commands that go out before the handler can stop the printing. The first argument
    // is filled to three digits, the payee is trimmed, and the date has a four-digit year, unlike
    // the dates of the fiscal commands.
    const std::vector<QByteArray> inicio = {esc(0xBE) + "20", "\x1B" "b001", "\x1B" "cSAO PAULO" + FF,
                                            "\x1B" "d20122026", "\x1B" "fFULANO DE TAL" + FF};
    const struct {
        const char* caso;
        const char* observacao;
        int paraEm;  // the state at which the handler says stop (-1 never)
        std::vector<QByteArray> depois;
        std::vector<TVOZaECFCHQEstado> estados;
    } casos[] = {
        {"inteiro", "  autenticado  ", -1, {"\x1B" "v000000012345", "\x1B" "tautenticado" + FF},
         {chqIdle, chqPosicione, chqImprimindo, chqRetire, chqAutenticacao}},
        {"sem observação", "", -1, {"\x1B" "v000000012345"}, {chqIdle, chqPosicione, chqImprimindo, chqRetire}},
        {"desistiu ao posicionar", "obs", chqPosicione, {"\x1BmE"}, {chqIdle, chqPosicione}},
        {"sem autenticação", "obs", chqAutenticacao, {"\x1B" "v000000012345", "\x1BmE"},
         {chqIdle, chqPosicione, chqImprimindo, chqRetire, chqAutenticacao}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        std::vector<TVOZaECFCHQEstado> estados;
        b.ecf.OnChequeEstado = [&](TVOZaECFCHQEstado e, bool& continuar) {
            // Noted before the decision to stop, so the state at which the handler gives up is the
            // last one in the list.
            estados.push_back(e);
            if (int(e) == c.paraEm)
                continuar = false;
        };
        // The value is negative on purpose: the command carries it without the sign, as 12345
        // cents over twelve digits.
        b.ecf.ImprimeCheque(QStringLiteral("1"), d("-123.45"), QStringLiteral(" FULANO DE TAL "),
                            QStringLiteral("SAO PAULO"), data, QString::fromLatin1(c.observacao));
        std::vector<QByteArray> esperado = inicio;
        esperado.insert(esperado.end(), c.depois.begin(), c.depois.end());
        EXPECT_EQ(b.ecf.comandos(), esperado);
        EXPECT_EQ(estados, c.estados);
        // the value and the authentication wait for the cheque to be printed
        EXPECT_TRUE(b.ecf.enviados[5].aguarda);
    }
}

TEST(DarumaCupom, DecodificaTextoPorModeloEVersao)
{
    const QString semComando = QStringLiteral("A Impressora não suporta este comando ! ");
    const QString semVersao = QStringLiteral("Versão do Firmeware da Impressora não suporta este comando ! ");
    // The version threshold belongs to the model: an FS-600 is refused at 010400 and taken at
    // 010401, an FS-700 refused at 010000 and taken at 010001. The MACH1 is refused even at
    // 020000, with the version message. A printer that is not MFD gets the other message.
    const struct {
        const char* caso;
        Geracao g;
        TVOZaModelosDaruma modelo;
        const char* versao;
        FalhaECF falha;
    } casos[] = {
        {"FS-345", Geracao::FS345, fsIndefinido, "", erro(semComando)},
        {"FS-600 010400", Geracao::MFD, fs600, "010400", erro(semVersao)},
        {"FS-600 010401", Geracao::MFD, fs600USB, "010401", {}},
        {"FS-700H 010000", Geracao::MFD, fs700H, "010000", erro(semVersao)},
        {"FS-700M 010001", Geracao::MFD, fs700M, "010001", {}},
        {"MACH1", Geracao::MFD, fsMACH1, "020000", erro(semVersao)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b(c.g, c.modelo, c.versao);
        b.ecf.respostas.push_back({fs('F', 0xF4), ":00000000" "0" "xx" "\r"});
        QString resposta;
        // Starts as true, so the false expected below must have come from the call.
        bool r = true;
        EXPECT_EQ(falhaDe([&] { r = b.ecf.DecodificaTexto(QLatin1Char('V'), QStringLiteral("abc"), resposta); }),
                  c.falha);
        // An empty class is how these rows say that no failure is expected.
        if (c.falha.classe.isEmpty()) {
            EXPECT_BYTES(b.ecf.comandos().at(0), fs('F', 0xF4) + "Vabc" + FF);
            EXPECT_EQ(b.ecf.enviados.back().timeOut, 10);
            // Only the result digit reaches the caller; the "xx" after it in the reply is dropped.
            EXPECT_EQ(resposta, QStringLiteral("0"));
            EXPECT_FALSE(r);  // a check answered "0" failed
        } else {
            EXPECT_TRUE(b.ecf.comandos().empty());
        }
    }
}

// --- on the emulated MFD printer, through the component --------------------------------------------

// The emulated MACH3 on a pseudo-terminal of its own with a shop's tables and its clock stopped at
// 19/12/2026 14:00, and the component active on it with the factory's Daruma driver.
class DarumaNoComponente : public ::testing::Test {
protected:
    // The order is needed: the state file is written before the emulator is started on it, the
    // drivers are registered before the model is chosen, and the port is set before activation.
    // preparar runs after the standard tables and so can change them. Each test passes its own COM
    // number.
    void Ligar(int numeroCOM, const std::function<void(EstadoFiscalEmulado&)>& preparar = {})
    {
        // A failed ASSERT leaves the function with a plain return, which is why this helper must
        // return void. It ends Ligar alone and not the test that called it.
        ASSERT_TRUE(dir.isValid());
        arquivo = dir.filePath(QStringLiteral("daruma.estado"));
        EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        e.diaMovimento = QDate(2026, 12, 19);
        EmuladorDaruma::tabelasPadrao(e);
        if (preparar)
            preparar(e);
        e.gravar(arquivo);
        emu = std::make_unique<EmuladorDaruma>(numeroCOM, EmuladorDaruma::Modelo::MFD, arquivo);
        RegistrarDriversECFFamilia1();
        ecf.SetModelo(ecfDaruma);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        // the pause after each command is the real printer's, not the emulator's
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        // Drops the exchanges of the activation, so the counts and indexes in a test begin at its
        // own first operation.
        emu->limparQuadros();
    }
    // The document commands the printer ran since the last limparQuadros(): no register read, no
    // status query.
    QList<QByteArray> documentos() const
    {
        // Keeps FS commands outside the R group. ESC commands are left out by p.fs(), so a test
        // that expects one of those must ask the emulator directly.
        QList<QByteArray> r;
        for (const ecfteste::PedidoDaruma& p : emu->comandos())
            if (p.fs() && !p.comando.startsWith(QByteArray("\x1CR", 2)))
                r << p.comando;
        return r;
    }
    EstadoFiscalEmulado gravado() const
    {
        // Loads the file again at each call, so the result is a copy of what the emulator had
        // saved by then and does not follow later operations.
        EstadoFiscalEmulado e;
        e.carregar(arquivo);
        return e;
    }

    // Destruction runs from the last member up: the component goes while the emulator is still
    // there, and the temporary directory goes after the emulator that keeps its state in it.
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    QString arquivo;
    std::unique_ptr<EmuladorDaruma> emu;
    TVOZaECF ecf;
};

TEST_F(DarumaNoComponente, CupomInteiroEOArquivoDeEstado)
{
    Ligar(31);
    ecf.AbreCupom(QStringLiteral("12345678909"), QStringLiteral("MARIA"), QStringLiteral("RUA B, 2"));
    // The rate is given by its percentage, and the component finds the printer's code for it: 18
    // becomes "01" and 12 becomes "02" in the commands checked below.
    ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("18"), d("2"), d("5.25"));
    ecf.VendeItem(QStringLiteral("790"), QStringLiteral("FEIJAO"), QStringLiteral("12"), d("1.5"), d("8.00"), d("10"),
                  QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"));
    ecf.SubtotalizaCupom(d("-0.30"));
    ecf.EfetuaPagamento(QStringLiteral("01"), d("10.00"));
    ecf.EfetuaPagamento(QStringLiteral("02"), d("12.00"));
    ecf.FechaCupom(QStringLiteral("Volte sempre\nObrigado"));

    const QList<QByteArray> c = documentos();
    // At least seven before c[0] to c[6] are read; the exact count of eight is asserted further
    // down, before c[7].
    ASSERT_GE(c.size(), 7);
    EXPECT_BYTES(c[0], fs('F', 0xC8) + "12345678909" + FF + "MARIA" + FF + "RUA B, 2" + FF);
    EXPECT_TRUE(c[1].startsWith(fs('F', 0xCF) + "01" "0002000" "00000525"));
    EXPECT_TRUE(c[2].startsWith(fs('F', 0xCF) + "02" "0001500" "00000800"));
    // The adjustment names the second item. Code 0 is a percentage discount, and 1000 is 10.00 %.
    EXPECT_BYTES(c[3], fs('F', 0xCA) + "002" "0" "1000" "0000000");
    EXPECT_BYTES(c[4], fs('F', 0xCE) + "1" "000000000030");
    EXPECT_BYTES(c[5], fs('F', 0xD1) + "01" "000000001000" + FF);
    EXPECT_BYTES(c[6], fs('F', 0xD1) + "02" "000000001200" + FF);
    ASSERT_EQ(c.size(), 8);
    EXPECT_TRUE(c[7].startsWith(fs('F', 0xD2) + "0"));
    EXPECT_TRUE(c[7].contains("Volte sempre\r\nObrigado"));

    // the printer's file: one receipt, its sales, its payments, nothing left open
    const EstadoFiscalEmulado e = gravado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.estado, estLivre);
    // Before discounts: 2 × 5.25 is 10.50 and 1.5 × 8.00 is 12.00.
    EXPECT_EQ(e.vendaBruta, d("22.50"));
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("10.50"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("10.80"));  // net of its discount
    // The item's 10 % of 12.00 is 1.20, and the subtotal's discount adds 0.30. That second one is
    // not taken from the totals by rate, which add up to 21.30.
    EXPECT_EQ(e.descontos, d("1.50"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("12.00"));
    // Due were 22.50 - 1.50 = 21.00 and paid 22.00. The payment methods keep the amounts handed
    // over, so the change is recorded apart from them.
    EXPECT_EQ(d(e.outros.value(QStringLiteral("Daruma.Troco")).toLatin1().constData()), d("1.00"));
    // the observation printed on its two lines
    const QList<QByteArray> impresso = emu->impresso();
    EXPECT_TRUE(impresso.contains("Volte sempre"));
    EXPECT_TRUE(impresso.contains("Obrigado"));
    EXPECT_EQ(ecf.Estado(), estLivre);
}

TEST_F(DarumaNoComponente, CancelamentoSemDocumentoNadaMaisEnvia)
{
    Ligar(32);
    EXPECT_EQ(falhaDe([&] { ecf.CancelaCupom(); }), invalido(QStringLiteral("Não existe documento para cancelar.")));
    // The register read that found no document did reach the printer, but documentos() leaves such
    // reads out.
    EXPECT_TRUE(documentos().isEmpty());
    EXPECT_EQ(emu->comandosCom(fs('F', 0xD3)).size(), 0);
    // No number was used up, so the printer did not take the attempt as a document.
    EXPECT_EQ(gravado().COO, 0);
}

// The linked receipts printed after a receipt are reversed, newest first, and then the receipt is
// cancelled: the printer refuses the cancel while any is left.
TEST_F(DarumaNoComponente, VinculadosEstornadosAntesDoCancelamento)
{
    Ligar(33);
    ecf.AbreCupom();
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("18"), d("1"), d("30.00"));
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento(QStringLiteral("02"), d("30.00"));
    ecf.FechaCupom();
    for (int via = 0; via < 2; ++via) {
        ecf.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("02"), d("15.00"));
        ecf.LinhaCupomVinculado("parcela\n");
        ecf.FechaRelatorio();
    }
    // The receipt took COO 1 and the two linked receipts 2 and 3, the numbers that the reversals
    // name below.
    ASSERT_EQ(gravado().COO, 3);
    emu->limparQuadros();

    ecf.CancelaCupom();
    const QList<QByteArray> esperado = {fs('F', 0xD6), fs('F', 0xDA) + "000003" + FF + FF + FF, fs('F', 0xD6),
                                        fs('F', 0xD6), fs('F', 0xDA) + "000002" + FF + FF + FF, fs('F', 0xD6),
                                        fs('F', 0xD3)};
    EXPECT_EQ(documentos(), esperado);
    const EstadoFiscalEmulado e = gravado();
    EXPECT_EQ(e.COO, 6);  // two reversals and the cancel
    EXPECT_EQ(e.cancelamentos, d("30.00"));
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_TRUE(e.outros.value(QStringLiteral("Daruma.CCDs")).isEmpty());
}

TEST_F(DarumaNoComponente, ReducaoZComCupomAbertoCancelaEReduz)
{
    Ligar(34);
    ecf.AbreCupom();
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("18"), d("1"), d("4.00"));
    emu->limparQuadros();
    ecf.ReducaoZ(QDateTime(QDate(2026, 12, 19), QTime(22, 0)));
    // refused with the receipt open, then taken once it is cancelled
    const QList<QByteArray> z = emu->comandosCom(fs('F', 0xEA));
    ASSERT_EQ(z.size(), 2);
    // The date passed by the caller is what is sent, 22:00, and not the emulator's stopped clock
    // at 14:00. The repeat must be the same bytes, which the next check compares.
    EXPECT_BYTES(z[0], fs('F', 0xEA) + "191226220000");
    EXPECT_BYTES(z[1], z[0]);
    EXPECT_EQ(emu->comandosCom(fs('F', 0xD3)).size(), 1);
    const EstadoFiscalEmulado e = gravado();
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.estado, estLivre);
}

TEST_F(DarumaNoComponente, RelatorioDeDuzentasLinhasEmBlocos)
{
    Ligar(35);
    QStringList relatorio;
    QByteArray texto;
    for (int i = 1; i <= 200; ++i) {
        const QByteArray l = "linha " + QByteArray::number(i).rightJustified(3, '0');
        relatorio << QString::fromLatin1(l);
        texto += l + '\n';
    }
    ecf.AbreRelatorioGerencial(1);
    // join() puts no line feed after the last line, while texto has one. The blocks match texto
    // because the driver ends the last line itself.
    ecf.LinhaRelatorioGerencial(relatorio.join(QLatin1Char('\n')).toLatin1(), 0);
    ecf.FechaRelatorio();
    const QList<QByteArray> blocos = emu->comandosCom(fs('F', 0xE7));
    ASSERT_EQ(blocos.size(), 4);  // 2000 characters, 61 lines of 10 a block
    QByteArray junto;
    for (const QByteArray& b : blocos) {
        ASSERT_TRUE(b.endsWith(FF));
        // No bitmap was asked for, so the text begins right after the three bytes of the head.
        const QByteArray t = b.mid(3, b.size() - 4);
        EXPECT_LE(t.size(), 619);
        EXPECT_TRUE(t.endsWith('\n'));
        junto += t;
    }
    EXPECT_BYTES(junto, texto);
    EXPECT_EQ(emu->comandosCom(fs('F', 0xE8)).size(), 1);
    EXPECT_EQ(gravado().estado, estLivre);
    EXPECT_EQ(gravado().relatorios.value(1).contador, 1);
}

// The older generations take the same receipt in their own bytes, the amount due counted down by
// the driver (the driver straight on the emulated printer, with the printer's codes of the rate and
// the payments given).
TEST(DarumaLegado, CupomNaLinha)
{
    const struct {
        EmuladorDaruma::Modelo modelo;
        int com;
        // Prefixes and not whole commands: the test is about which operations go out and in what
        // order. 0xF2 appears twice because there are two payments.
        std::vector<QByteArray> comeco;  // opening, sale, subtotal, payments, closing: the first bytes
        const char* pagamentos[2];       // the printer's codes of the two payment methods
    } casos[] = {
        {EmuladorDaruma::Modelo::FS345, 37, {esc(0xC8), esc(0xE1), esc(0xF1), esc(0xF2), esc(0xF2), esc(0xF3)}, {"A", "B"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.com);
        ecfteste::PortasCOMIsoladas portas;
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("daruma.estado"));
        EstadoFiscalEmulado inicial;
        inicial.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        EmuladorDaruma::tabelasPadrao(inicial);
        inicial.gravar(arquivo);
        // The emulator is given the path of the state file, so the initial state has to be saved
        // before this line. The driver, declared after the owner it points to, is destroyed before
        // it.
        EmuladorDaruma emu(c.com, c.modelo, arquivo);
        DonoECFTeste dono(emu.porta());
        TVOZaECFDaruma ecf(&dono);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        emu.limparQuadros();

        ecf.AbreCupom();
        // 1.5 × 10.00 is 15.00, less the 1.00 of the subtotal is 14.00, which the payments of
        // 10.00 and 4.00 cover exactly. With no component in between, the rate is given by the
        // printer's own code, TA.
        ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("TA"), d("1.5"), d("10.00"), d("0"),
                      QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.SubtotalizaCupom(d("-1.00"), QByteArray());
        ecf.EfetuaPagamento(QString::fromLatin1(c.pagamentos[0]), d("10.00"), QByteArray(), false, 0);
        // Checked between the two payments, while the receipt is still open and the driver is
        // keeping the count.
        EXPECT_EQ(ecf.GetTotalPago(), d("10.00"));
        ecf.EfetuaPagamento(QString::fromLatin1(c.pagamentos[1]), d("4.00"), QByteArray(), false, 0);
        ecf.FechaCupom("obrigado", 0);

        // the document commands, in order, among the state reads
        QList<QByteArray> feitos;
        for (const ecfteste::PedidoDaruma& p : emu.comandos())
            for (const QByteArray& inicio : c.comeco)
                if (p.comando.startsWith(inicio)) {
                    feitos << p.comando;
                    // One match is enough. Without the break each payment would be listed twice,
                    // because its prefix stands twice in comeco.
                    break;
                }
        ASSERT_EQ(feitos.size(), qsizetype(c.comeco.size()));
        for (size_t i = 0; i < c.comeco.size(); ++i)
            EXPECT_TRUE(feitos[qsizetype(i)].startsWith(c.comeco[i])) << testsupport::Dump(feitos[qsizetype(i)]);
        EstadoFiscalEmulado e;
        e.carregar(arquivo);
        EXPECT_EQ(e.COO, 1);
        EXPECT_EQ(e.vendaBruta, d("15.00"));
        // The total of the rate stays at 15.00: the discount on the subtotal is recorded in
        // descontos and is not taken from the rate.
        EXPECT_EQ(e.totais.value(QStringLiteral("TA")), d("15.00"));
        EXPECT_EQ(e.descontos, d("1.00"));
        EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
        EXPECT_EQ(e.formasPagamento.value(2).total, d("4.00"));
        EXPECT_EQ(e.estado, estLivre);
    }
}

}  // namespace
