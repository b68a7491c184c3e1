// The Bematech driver's tables, reports, non-fiscal receipts and formatting. The tag and bar-code
// bytes are tables of cases written from the printer's command set; the rest runs on the emulated
// printer through a pseudo-terminal, the expected commands written by hand.
#include <DonoECFTeste.h>
#include <EmuladorBematech.h>
#include <FalhaECF.h>
#include <PortasCOMIsoladas.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFBematech.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFTabelas.h>
#include <VOZaPosPrinterTipos.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorBematech;
using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaBematech;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::s;
using Protocolo = EmuladorBematech::Protocolo;

// Hex digits to bytes. QByteArray::fromHex skips characters that are not hex digits, so the tables
// may space commands apart: "1d7702 1d6832" gives six bytes. An empty string gives an empty array.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Turns bytes into spaced hex, so 1b45 becomes "1b 45" and a failed comparison shows which control
// byte differs rather than unprintable characters.
std::string Legivel(const QByteArray& b)
{
    return b.toHex(' ').toStdString();
}

// --- formatting tags -------------------------------------------------------------------------------

TEST(BematechTags, CadaTagDeCaracterDaSeusBytes)
{
    // Tags with the hex of the bytes they must give. Empty bytes mean that the driver returns
    // nothing for the tag. "<N>" stands beside "<n>" with the same 1b45, so the letter's case must
    // not matter there.
    const struct {
        const char* tag;
        const char* bytes;
    } casos[] = {
        {"<e>", "0e"},       {"</e>", "14"},   {"<n>", "1b45"},   {"</n>", "1b46"},     {"<s>", "1b2d01"},
        {"</s>", "1b2d00"},  {"<c>", "1b0f"},  {"</c>", "12"},    {"<i>", "1b34"},      {"</i>", "1b35"},
        {"<N>", "1b45"},     {"<ad>", ""},     {"<fn>", ""},      {"</linha_simples>", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Legivel(TraduzirTagBematech(c.tag)), Legivel(H(c.bytes))) << c.tag;
}

// The Bematech driver with the version its printer would give.
class BematechVersao : public TVOZaECFBematech {
public:
    using TVOZaECFBematech::TVOZaECFBematech;
    // Set by each case before a code is translated. Code 39 and codabar depend on it: 010200 gives
    // their bars, while 010000 and 3.10 give no bytes at all.
    QString versao;
    QString GetNumVersao() override { return versao; }
};

// One bar-code block: the driver that translates it, the owner's settings it sees and the bytes
// expected. An empty esperado means that the block is dropped.
struct CasoBarras {
    const char* nome;
    const char* tag;
    QByteArray conteudo;
    const char* versao;  // nullptr: asked by the ESC/ECF driver
    TVOZaECFConfigBarras barras;
    QByteArray esperado;
};

// GS w, GS h, GS k 132 (margin), GS H, then GS k type, length and the code.
QByteArray Barras(const char* cabecalho, char tipo, const QByteArray& codigo)
{
    // The size is cast to char so that it goes out as a single byte, which makes 255 the longest
    // code the helper can describe. With type 'D' and "1234567" the end is 1d 6b 44 07 followed by
    // the seven digits.
    return H(cabecalho) + QByteArray("\x1d" "k") + tipo + char(codigo.size()) + codigo;
}

// The header expected from settings nobody touched: width 2, height 0x32 (50), margin 0 in two
// bytes and 0 for not showing the code under the bars.
const char* const kPadrao = "1d7702 1d6832 1d6b840000 1d4800";

// Digits-only codes are fitted to a fixed length: "789" becomes 000000000789 for EAN-13, and a
// 13-digit code loses its last digit. EAN-8 is held to 7 digits and UPC-A to 11. Code 39 and
// codabar get whichever asterisks are missing, but only from the Bematech driver; the ESC/ECF one
// sends ABC as it is.
TEST(BematechTags, CodigosDeBarrasComAsDefinicoesDoDono)
{
    // Settings past the upper limits. Width 9 must come out as 4 and height 300 as 255 (ff), while
    // the margin of 300 is 0x012c and fits its two bytes, low byte first: 2c 01.
    TVOZaECFConfigBarras mostrar;
    mostrar.MostrarCodigo = true;
    mostrar.LarguraLinha = 9;
    mostrar.Altura = 300;
    mostrar.Margem = 300;
    // The lower side: width 1 is raised to 2, but height 7 goes out unchanged as 07.
    TVOZaECFConfigBarras estreita;
    estreita.LarguraLinha = 1;
    estreita.Altura = 7;
    // Longer than a one-byte length can state; the expected command carries ff and the first 255
    // digits.
    const QByteArray longo(300, '7');

    const CasoBarras casos[] = {
        {"EAN-13 curto", "<ean13>", "789", "010200", {}, Barras(kPadrao, 'C', "000000000789")},
        {"EAN-13 com brancos", "<ean13>", " 7891234567895 ", "010200", {}, Barras(kPadrao, 'C', "789123456789")},
        {"EAN-8 cortado", "<ean8>", "123456789", "010200", {}, Barras(kPadrao, 'D', "1234567")},
        {"UPC-A", "<upca>", "12", "010200", {}, Barras(kPadrao, 'A', "00000000012")},
        {"intercalado", "<inter>", "0123", "010200", {}, Barras(kPadrao, 'F', "0123")},
        {"code 93", "<code93>", "abc", "010200", {}, Barras(kPadrao, 'H', "abc")},
        {"code 128", "<code128>", "A-1", "010200", {}, Barras(kPadrao, 'I', "A-1")},
        {"MSI", "<msi>", "42", "010200", {}, Barras(kPadrao, char(130), "42")},
        {"code 39 ganha asteriscos", "<code39>", "ABC", "010200", {}, Barras(kPadrao, 'E', "*ABC*")},
        {"code 39 já com asteriscos", "<code39>", "*ABC*", "010200", {}, Barras(kPadrao, 'E', "*ABC*")},
        {"code 39 com um só", "<code39>", "*ABC", "010200", {}, Barras(kPadrao, 'E', "*ABC*")},
        {"codabar ganha asteriscos", "<codabar>", "A12B", "010200", {}, Barras(kPadrao, 'G', "*A12B*")},
        {"code 39 em impressora antiga", "<code39>", "ABC", "010000", {}, QByteArray()},
        {"codabar em impressora antiga", "<codabar>", "ABC", "3.10", {}, QByteArray()},
        {"EAN-13 em impressora antiga", "<ean13>", "789", "010000", {}, Barras(kPadrao, 'C', "000000000789")},
        {"code 39 pelo ESC/ECF", "<code39>", "ABC", nullptr, {}, Barras(kPadrao, 'E', "ABC")},
        {"mostrando o código, largura e altura no limite, margem em dois bytes", "<ean8>", "1", "010200", mostrar,
         Barras("1d7704 1d68ff 1d6b842c01 1d4802", 'D', "0000001")},
        {"largura abaixo do mínimo", "<code128>", "X", "010200", estreita, Barras("1d7702 1d6807 1d6b840000 1d4800", 'I', "X")},
        // The length is one byte: what is past 255 would be read as commands.
        {"código longo cortado em 255", "<code128>", longo, "010200", {}, Barras(kPadrao, 'I', longo.left(255))},
        {"outro bloco fica como veio", "<ce>", " texto ", "010200", {}, QByteArray(" texto ")},
    };
    // Owner and driver are new for each case, so no settings leak from one case into the next. The
    // driver is declared after the owner it points to and is therefore destroyed before it.
    for (const auto& c : casos) {
        DonoECFTeste dono;
        dono.barras = c.barras;
        std::unique_ptr<TVOZaECFClass> driver;
        if (c.versao) {
            // Kept under its own type until versao is set, because the base pointer it is then
            // moved into has no such field.
            auto b = std::make_unique<BematechVersao>(&dono);
            b->versao = QString::fromLatin1(c.versao);
            driver = std::move(b);
        } else {
            driver = std::make_unique<TVOZaECFEscECF>(&dono);
        }
        // The owner gets a plain pointer; the unique_ptr of this round keeps the ownership.
        dono.driver = driver.get();
        EXPECT_EQ(Legivel(TraduzirTagBlocoBematech(c.tag, c.conteudo, driver.get())), Legivel(c.esperado)) << c.nome;
        // The driver's own method must give the same bytes as the free function. The ESC/ECF case
        // checks the free function only.
        if (c.versao) {
            EXPECT_EQ(Legivel(driver->TraduzirTagBloco(c.tag, c.conteudo)), Legivel(c.esperado)) << c.nome;
        }
    }
}

// Tags are taken from the inside out. In "<ean13><e>789" the inner tag turns into the byte 0e, so
// the code is four bytes long and gets eight zeros to reach twelve. The last check is a
// right-aligned text: 46 blanks and "12" fill the 48 columns.
TEST(BematechTags, OComponenteTraduzOTextoPeloDriver)
{
    RegistrarDriversECF();
    TVOZaECF ecf;
    ecf.SetModelo(ecfBematech);
    // A tag inside a bar code is translated first, and its bytes then stand behind the code's length
    // as data. The component shows the code under the bars unless told otherwise.
    EXPECT_EQ(Legivel(ecf.DecodificarTagsFormatacao(QStringLiteral("<n>Total</n> <ean13><e>789</ean13>"), false)),
              Legivel(H("1b45") + "Total" + H("1b46") + " " +
                      Barras("1d7702 1d6832 1d6b840000 1d4802", 'C', "00000000" + H("0e") + "789")));
    // What the driver has no bytes for is the component's.
    EXPECT_EQ(ecf.DecodificarTagsFormatacao(QStringLiteral("<ad>12</ad>"), false), QByteArray(46, ' ') + "12");
}

// --- on the emulated printer ----------------------------------------------------------------------

// Bytes padded with blanks to n.
QByteArray P(const QByteArray& t, int n)
{
    // The last argument cuts a longer text, so the result has exactly n bytes whatever comes in,
    // like a fixed field of a command.
    return t.leftJustified(n, ' ', true);
}

// Texts as a failed comparison shows them.
std::vector<std::string> Textos(const QStringList& l)
{
    // Plain std::string values are what the test library can print in a readable way when two
    // lists differ.
    std::vector<std::string> r;
    for (const QString& t : l)
        r.push_back(t.toStdString());
    return r;
}

// The same for a list of commands, one hex string each. Legiveis({}) is the empty list and is how
// the tests say that nothing was sent.
std::vector<std::string> Legiveis(const QList<QByteArray>& cmds)
{
    std::vector<std::string> r;
    for (const QByteArray& c : cmds)
        r.push_back(Legivel(c));
    return r;
}

// A Bematech driver on the emulator, active, with the program's clock standing still (the pauses
// between commands pass at once).
class BematechTabelas : public ::testing::Test {
protected:
    // The clock is replaced for the whole process, so the one in use before is kept and put back
    // by the destructor.
    BematechTabelas() : relogio(QDateTime(QDate(2026, 12, 19), QTime(10, 0))) { anterior = plat::DefinirRelogio(&relogio); }
    ~BematechTabelas() override
    {
        // The driver is deactivated while the owner and the emulated printer are still there to
        // answer, then destroyed before the owner it points to. The old clock comes back last, so
        // the deactivation still runs on the standing one.
        if (ecf)
            ecf->Desativar();
        ecf.reset();
        plat::DefinirRelogio(anterior);
    }

    // Builds a complete printer, owner and driver, and may be called several times in a test.
    // Pointers taken from the previous driver's lists are invalid afterwards.
    void ativar(Protocolo protocolo, const std::function<void(EmuladorBematech&, EstadoFiscalEmulado&)>& preparar = {})
    {
        // The last printer of the test goes first: the port is the new one's.
        if (ecf)
            ecf->Desativar();
        // Destroyed in the reverse order of their making: the driver points to the owner, and the
        // owner was built on the emulator's port.
        ecf.reset();
        dono.reset();
        emu.reset();
        emu = std::make_unique<EmuladorBematech>(8, protocolo);
        // The state is filled before the driver is activated, so the driver meets the prepared
        // printer from its first command. The test is needed because calling an empty
        // std::function throws.
        if (preparar)
            preparar(*emu, emu->estado());
        dono = std::make_unique<DonoECFTeste>(emu->porta());
        ecf = std::make_unique<TVOZaECFBematech>(dono.get());
        dono->driver = ecf.get();
        // Retries and waiting are limited before activation, as activating is already an exchange
        // with the printer.
        ecf->SetRetentar(false);
        ecf->SetTimeOut(2);
        // A pseudo-terminal has no modem lines to hand-shake with.
        dono->device()->SetHandShake(hsNenhum);
        // What activation sends is dropped right after it, so the first enviados() of a test shows
        // only the test's own commands.
        ecf->Ativar();
        emu->limparQuadros();
    }
    // The prefix of this printer's commands.
    QByteArray pre() const { return QByteArray(1, emu->mfd() ? 28 : 27); }
    // The commands sent since the last look, without the status requests and register reads.
    QList<QByteArray> enviados()
    {
        // The byte after the prefix tells the commands apart; those with 0x13 or '#' there are
        // left out. A load that only reads registers therefore looks like no command at all here.
        QList<QByteArray> r;
        for (const QByteArray& c : emu->comandos())
            if (c.mid(1, 1) != "\x13" && c.mid(1, 1) != "#")
                r << c;
        // Looking also empties the record, so each call reports what came after the previous one.
        // Several tests call it only to discard commands they don't compare.
        emu->limparQuadros();
        return r;
    }

    plat::RelogioManual relogio;
    plat::IRelogio* anterior = nullptr;
    ecfteste::PortasCOMIsoladas portas;
    // The order of these three matters: members are destroyed from the last to the first, so the
    // driver goes before its owner and the owner before the printer.
    std::unique_ptr<EmuladorBematech> emu;
    std::unique_ptr<DonoECFTeste> dono;
    std::unique_ptr<TVOZaECFBematech> ecf;
};

// The loaded list must keep the printer's positions. Zero rates between used ones stay in it,
// since a later index would otherwise shift, and the list ends at the last position with a rate.
TEST_F(BematechTabelas, AliquotasComSeusFlagsDeISSUmaTaxaZeroNoMeioOsTotaisEOsCodigosDaImpressora)
{
    // Positions 4 and 6 to 9 are left at zero on purpose. Position 10 is the last one used, so ten
    // entries are expected.
    ativar(Protocolo::MFD, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.aliquotas[1] = {plat::Decimal(18), false};
        e.aliquotas[2] = {plat::Decimal(12), false};
        e.aliquotas[3] = {plat::Decimal(5), true};
        e.aliquotas[5] = {plat::Decimal(7), false};
        e.aliquotas[10] = {plat::Decimal(2), true};
        e.totais[QStringLiteral("01")] = plat::Decimal::deTexto(u"100.00");
        e.totais[QStringLiteral("05")] = plat::Decimal::deTexto(u"20.50");
    });
    ecf->CarregaAliquotas();
    // Index, rate and type in one string per entry: T for the ordinary rates and S for those
    // flagged as ISS in the emulator.
    QStringList lidas;
    for (const auto& a : *ecf->Aliquotas())
        lidas << a->Indice + QLatin1Char(' ') + a->Aliquota.paraTextoBrasil(2) + QLatin1Char(' ') + a->Tipo();
    EXPECT_EQ(Textos(lidas), Textos({"01 18,00 T", "02 12,00 T", "03 5,00 S", "04 0,00 T", "05 7,00 T", "06 0,00 T",
                                     "07 0,00 T", "08 0,00 T", "09 0,00 T", "10 2,00 S"}));
    // One command 26 is all that is left once register reads are filtered out.
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + char(26)}));

    // The totals come with a single 'W' and are matched by position. List places count from zero,
    // so place 4 holds the total of "05", and a position without a total is zero.
    ecf->LerTotaisAliquota();
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + 'W'}));
    EXPECT_EQ((*ecf->Aliquotas())[0]->Total, plat::Decimal(100));
    EXPECT_EQ((*ecf->Aliquotas())[4]->Total, plat::Decimal::deTexto(u"20.5"));
    EXPECT_EQ((*ecf->Aliquotas())[1]->Total, plat::Decimal(0));

    const struct {
        const char* codigo;
        const char* impressora;
        int posicao;  // in the list; -1 when no rate is found
    } codigos[] = {
        {"t5", "05", 4}, {"T1", "01", 0}, {"18", "01", 0}, {"I", "II", -1}, {"F", "FF", -1},
        {"N", "NN", -1}, {"NS", "SN", -1}, {"FS", "SF", -1}, {"IS", "SI", -1},
    };
    for (const auto& c : codigos) {
        // A variable of its own, because the search rewrites it into the code the printer takes.
        QString codigo = QString::fromLatin1(c.codigo);
        const TVOZaECFAliquota* a = ecf->AchaICMSAliquota(codigo);
        EXPECT_EQ(s(codigo), c.impressora) << c.codigo;
        // Compares addresses: the search must return the entry held in the list, not an equal one.
        EXPECT_EQ(a, c.posicao < 0 ? nullptr : (*ecf->Aliquotas())[c.posicao]) << c.codigo;
    }

    // The printer takes the next free position, whatever position is asked.
    ecf->ProgramaAliquota(plat::Decimal::deTexto(u"2.5"), QLatin1Char('s'), QStringLiteral("12"));
    // The rate 2.5 goes as 0250 and the 1 after it marks ISS. The position "12" that was asked for
    // is not in the command. The table is then loaded again, and the new rate stands in the fourth
    // place, which was zero.
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + char(7) + "02501", pre() + char(26)}));
    EXPECT_EQ((*ecf->Aliquotas())[3]->Aliquota, plat::Decimal::deTexto(u"2.5"));
    EXPECT_EQ((*ecf->Aliquotas())[3]->Tipo(), QLatin1Char('S'));
}

TEST_F(BematechTabelas, AliquotasTodasZeradasDeixamAListaVazia)
{
    // Nothing is prepared, so every rate the printer reports is zero. With trailing zeros left
    // out, no entry remains.
    ativar(Protocolo::Antigo);
    ecf->CarregaAliquotas();
    EXPECT_EQ(ecf->Aliquotas()->Count(), 0);
}

// A load that fails must leave the table absent, not empty or half filled, so that the next use
// reads it from the printer again.
TEST_F(BematechTabelas, UmaTabelaQueNaoSeLeNaoFicaPelaMetade)
{
    // The table is built before any printer exists. That works because the lambdas look at the
    // fixture's ecf only when they are called.
    const struct {
        const char* nome;
        QByteArray comando;  // the one the printer refuses
        std::function<void()> carregar;
        std::function<int()> contar;  // loads again when the table is absent
    } casos[] = {
        {"alíquotas", QByteArray(1, 26), [&] { ecf->CarregaAliquotas(); }, [&] { return ecf->Aliquotas()->Count(); }},
        {"formas de pagamento", QByteArray("#") + char(49), [&] { ecf->CarregaFormasPagamento(); },
         [&] { return ecf->FormasPagamento()->Count(); }},
        {"relatórios gerenciais", QByteArray("#") + char(51), [&] { ecf->CarregaRelatoriosGerenciais(); },
         [&] { return ecf->RelatoriosGerenciais()->Count(); }},
        {"comprovantes não fiscais", QByteArray("#") + char(33), [&] { ecf->CarregaComprovantesNaoFiscais(); },
         [&] { return ecf->ComprovantesNaoFiscais()->Count(); }},
    };
    // One entry per table, so each reload must count 1. The non-fiscal list counts 3, since SA and
    // SU stand in front of the programmed one.
    ativar(Protocolo::MFD, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.aliquotas[1] = {plat::Decimal(18), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(0), false};
        e.relatorios[2] = {QStringLiteral("Fechamento"), 0};
        e.naoFiscais[1] = {QStringLiteral("Taxa"), plat::Decimal(0), 0};
    });
    for (const auto& c : casos) {
        // Refused three times: the exchange's own retries are spent.
        emu->falharComando(c.comando, FalhaBematech::nak(), 1, 3);
        EXPECT_EQ(falhaDe(c.carregar).classe, QStringLiteral("EVOZaECFSemResposta")) << c.nome;
        // QByteArrayView compares the text of the name; two plain char pointers would be compared
        // by address.
        EXPECT_EQ(c.contar(), c.nome == QByteArrayView("comprovantes não fiscais") ? 3 : 1) << c.nome;
    }
}

// The cut travels as report text: command 20 carrying ESC m for the full cut or ESC w for the
// partial one.
TEST_F(BematechTabelas, CorteDoPapelSoNoRelatorioComDetalheEOAvancoNasOutras)
{
    // The report state is needed for anything to be sent. Further down, the same call on a free
    // printer sends nothing.
    ativar(Protocolo::MFD, [](EmuladorBematech&, EstadoFiscalEmulado& e) { e.estado = estRelatorio; });
    ecf->CortaPapel(true);
    ecf->CortaPapel(false);
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + char(20) + "\x1bm\n", pre() + char(20) + "\x1bw\n"}));
    // A printer without the cut feeds the paper past the cutter.
    emu->falharComando(20, FalhaBematech::status(0x04, 0, 1));
    // The refusal with status 0x04 is swallowed and a second command 20 with three line feeds
    // follows. The next refusal carries other status bytes and must reach the caller.
    ecf->CortaPapel(false);
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + char(20) + "\x1bw\n", pre() + char(20) + "\n\n\n"}));
    // Another refusal is the printer's error.
    emu->falharComando(20, FalhaBematech::status(0, 0x01, 18));
    EXPECT_EQ(falhaDe([&] { ecf->CortaPapel(false); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    // Drops the commands of the refused cut, so that the following check sees only what the free
    // printer gets.
    enviados();
    emu->estado().estado = estLivre;
    ecf->CortaPapel(false);
    EXPECT_EQ(Legiveis(enviados()), Legiveis({}));

    ativar(Protocolo::Antigo);
    ecf->CortaPapel(true);
    // The old printer gets three blank lines in place of a cut, even for a full one. Their width
    // is asked of the driver, so the check follows its columns.
    const QByteArray branca = pre() + char(20) + QByteArray(ecf->Colunas(), ' ');
    EXPECT_EQ(Legiveis(enviados()), Legiveis({branca, branca, branca}));
}

TEST_F(BematechTabelas, FormasDePagamentoDoRegistrador49ComDetalheEDo32NasAntigas)
{
    // Position 3 is empty and must be skipped without renumbering: Cheque keeps its index 04.
    // Dinheiro is flagged for linked receipts, which shows that the flag is overridden for index
    // 01.
    const auto preparar = [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal::deTexto(u"150.25"), true};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), plat::Decimal(80), true};
        e.formasPagamento[4] = {QStringLiteral("Cheque"), plat::Decimal(0), false};
    };
    // Same table, two outcomes for Cheque. Its flag is false, which gives 0 on the printer with
    // the detail memory. The old printer's list has 1 for it, as for each method after the first.
    const struct {
        Protocolo protocolo;
        QStringList esperadas;
    } casos[] = {
        // The first method never takes a linked receipt; with the detail memory the flag says.
        {Protocolo::MFD, {"01 Dinheiro 0 150,25", "02 Cartao 1 80,00", "04 Cheque 0 0,00"}},
        {Protocolo::Antigo, {"01 Dinheiro 0 150,25", "02 Cartao 1 80,00", "04 Cheque 1 0,00"}},
    };
    for (const auto& c : casos) {
        ativar(c.protocolo, preparar);
        ecf->CarregaFormasPagamento();
        // The permission is printed as 0 or 1, so "01 Dinheiro 0 150,25" reads as index,
        // description, no linked receipt and total.
        QStringList lidas;
        for (const auto& f : *ecf->FormasPagamento())
            lidas << f->Indice + QLatin1Char(' ') + f->Descricao + QLatin1Char(' ') +
                         QString::number(f->PermiteVinculado) + QLatin1Char(' ') + f->Total.paraTextoBrasil(2);
        EXPECT_EQ(Textos(lidas), Textos(c.esperadas)) << (c.protocolo == Protocolo::MFD ? "MFD" : "antiga");
    }
}

// On this printer a search by description is itself the programming command 'G'. It is sent even
// for a method that exists, so merely looking for an unknown name adds it to the printer.
TEST_F(BematechTabelas, NaImpressoraAntigaAchaFormaDePagamentoProgramandoADescricao)
{
    ativar(Protocolo::Antigo, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        for (int i = 1; i <= 6; ++i)
            e.formasPagamento[i] = {QStringLiteral("Forma %1").arg(i), plat::Decimal(0), false};
    });
    ecf->CarregaFormasPagamento();
    // Drops the loading of the table, leaving only what the two searches send.
    emu->limparQuadros();
    // The printer answers the digits 0 and 7 for the new method: its index is "07".
    const TVOZaECFFormaPagamento* vale = ecf->AchaFPGDescricao(QStringLiteral("Vale"), true, true, false);
    // Asserted rather than expected, because the next lines dereference the pointer.
    ASSERT_NE(vale, nullptr);
    EXPECT_EQ(s(vale->Indice), "07");
    EXPECT_TRUE(vale->PermiteVinculado);
    // One that exists answers its own index and adds nothing.
    const TVOZaECFFormaPagamento* forma = ecf->AchaFPGDescricao(QStringLiteral("forma 3"), true, true, false);
    ASSERT_NE(forma, nullptr);
    EXPECT_EQ(s(forma->Indice), "03");
    // Six methods plus Vale. The search for "forma 3" differs from "Forma 3" in case only and must
    // not make an eighth, neither in the list nor in the printer.
    EXPECT_EQ(ecf->FormasPagamento()->Count(), 7);
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + 'G' + P("Vale", 16), pre() + 'G' + P("forma 3", 16)}));
    EXPECT_EQ(emu->estado().formasPagamento.size(), 7);
}

// Here searching and programming are separate: an unknown name gives null and sends nothing,
// although the arguments are those that add the method on the old printer.
TEST_F(BematechTabelas, ComDetalheAFormaDePagamentoLevaSeuFlagEABuscaNaoProgramaNada)
{
    ativar(Protocolo::MFD);
    ecf->CarregaFormasPagamento();
    EXPECT_EQ(ecf->AchaFPGDescricao(QStringLiteral("Pix"), true, true, false), nullptr);
    // A byte the printer would take for a command does not go into its table.
    QString descricao = QStringLiteral("Pix\x1b@");
    ecf->ProgramaFormaPagamento(descricao, false, QStringLiteral("05"));
    // The description is passed by reference and comes back as it was sent, without the ESC byte.
    EXPECT_EQ(s(descricao), "Pix@");
    // After the 16 columns the digit 2 means no linked receipt; another test sends 1 when they are
    // allowed. Being the only command here, it also proves that the search before it sent nothing.
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + 'G' + P("Pix@", 16) + '2'}));
    // Position 05 was asked for, but the method is found at 01, the first free place of an empty
    // table.
    const TVOZaECFFormaPagamento* pix = ecf->AchaFPGIndice(QStringLiteral("01"));
    ASSERT_NE(pix, nullptr);
    EXPECT_FALSE(pix->PermiteVinculado);
}

// The checks happen before anything is sent, so a refused case must leave the command list empty.
TEST_F(BematechTabelas, ProgramacaoDeRelatorioGerencialRecusadaOuNoPrimeiroIndiceLivre)
{
    const auto fechamento = [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.relatorios[2] = {QStringLiteral("Fechamento"), 4};
    };
    // Takes every position a report can be given, 2 to 30, so there is no free one to find.
    const auto cheio = [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        for (int i = 2; i <= 30; ++i)
            e.relatorios[i] = {QStringLiteral("RG %1").arg(i), 0};
    };
    // Descriptions are trimmed and compared without regard to case, so " fechamento " clashes with
    // Fechamento and the message shows the trimmed text. With 02 taken, the first free index is
    // 03; "31" is out of range and is treated like no position, while "07" is used as given.
    const struct {
        const char* nome;
        Protocolo protocolo;
        std::function<void(EmuladorBematech&, EstadoFiscalEmulado&)> preparar;
        const char* descricao;
        const char* posicao;
        const char* erro;     // nullptr: programmed
        const char* indice;   // the index sent
    } casos[] = {
        {"sem MFD", Protocolo::Antigo, fechamento, "Turno", "", "Impressoras sem MFD não suportam Programação de Relatórios Gerenciais", nullptr},
        {"descrição que já existe", Protocolo::MFD, fechamento, " fechamento ", "", "Relatório Gerencial (fechamento) já existe.", nullptr},
        {"sem índice livre", Protocolo::MFD, cheio, "Turno", "", "Não há espaço para programar novos RGs", nullptr},
        {"sem posição", Protocolo::MFD, fechamento, " Turno ", "", nullptr, "03"},
        {"posição fora de 2 a 30", Protocolo::MFD, fechamento, "Turno", "31", nullptr, "03"},
        {"posição dada", Protocolo::MFD, fechamento, "Turno", "07", nullptr, "07"},
    };
    for (const auto& c : casos) {
        ativar(c.protocolo, c.preparar);
        QString descricao = QString::fromUtf8(c.descricao);
        const FalhaECF falha = falhaDe([&] { ecf->ProgramaRelatorioGerencial(descricao, QString::fromLatin1(c.posicao)); });
        // Stays empty when an error is expected, which makes the final comparison check that
        // nothing was sent.
        QList<QByteArray> esperados;
        if (c.erro) {
            EXPECT_EQ(falha, (FalhaECF{QStringLiteral("EVOZaECFErro"), QString::fromUtf8(c.erro)})) << c.nome;
        } else {
            EXPECT_EQ(falha, FalhaECF{}) << c.nome;
            // Two digits of index and 17 columns of description. The list then holds the text
            // without its padding.
            esperados << pre() + 'R' + c.indice + P("Turno", 17);
            const TVOZaECFRelatorioGerencial* rg = ecf->AchaRGIndice(QString::fromLatin1(c.indice));
            ASSERT_NE(rg, nullptr) << c.nome;
            EXPECT_EQ(s(rg->Descricao), "Turno") << c.nome;
        }
        EXPECT_EQ(Legiveis(enviados()), Legiveis(esperados)) << c.nome;
    }
}

// SA and SU come from the cash movements and not from the programmed table, so they head the list
// with their own totals. Position 2 is empty and is skipped.
TEST_F(BematechTabelas, ComprovantesNaoFiscaisComSangriaESuprimentoNaFrente)
{
    const auto preparar = [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.naoFiscais[1] = {QStringLiteral("Taxa"), plat::Decimal(10), 3};
        e.naoFiscais[3] = {QStringLiteral("Gorjeta"), plat::Decimal::deTexto(u"1.5"), 1};
        e.outros[QStringLiteral("Bematech.ContadorSangria")] = QStringLiteral("2");
        e.outros[QStringLiteral("Bematech.ContadorSuprimento")] = QStringLiteral("1");
        e.outros[QStringLiteral("Bematech.Sangria")] = QStringLiteral("50.00");
        e.outros[QStringLiteral("Bematech.Suprimento")] = QStringLiteral("20.00");
    };
    // The totals are the same for both printers; only the counters of SA and SU differ, 2 and 1
    // against zero.
    const struct {
        Protocolo protocolo;
        QStringList esperados;
    } casos[] = {
        {Protocolo::MFD, {"SA Sangria 50,00 2", "SU Suprimento 20,00 1", "01 Taxa 10,00 3", "03 Gorjeta 1,50 1"}},
        // The old printer has no counters of the cash movements.
        {Protocolo::Antigo, {"SA Sangria 50,00 0", "SU Suprimento 20,00 0", "01 Taxa 10,00 3", "03 Gorjeta 1,50 1"}},
    };
    for (const auto& c : casos) {
        ativar(c.protocolo, preparar);
        ecf->CarregaComprovantesNaoFiscais();
        QStringList lidos;
        for (const auto& n : *ecf->ComprovantesNaoFiscais())
            lidos << n->Indice + QLatin1Char(' ') + n->Descricao + QLatin1Char(' ') + n->Total.paraTextoBrasil(2) +
                         QLatin1Char(' ') + QString::number(n->Contador);
        EXPECT_EQ(Textos(lidos), Textos(c.esperados));
        // A new one goes after the list, which counts the cash movements too.
        emu->limparQuadros();
        QString descricao = QStringLiteral("Rifa");
        ecf->ProgramaComprovanteNaoFiscal(descricao, QString(), QString());
        // Four entries in the list make the new index 05, although position 02 is free. Counting
        // from the programmed positions alone would give another number.
        EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + '(' + "05" + P("Rifa", 19)}));
        // The variable comes back padded to the 19 columns of the field.
        EXPECT_EQ(s(descricao), P("Rifa", 19).toStdString());
    }
}

// The printer keeps its descriptions in page 850 (the emulator holds each byte as one Latin-1
// character). Read, they stay those bytes in the lists, one character per byte, for the component to
// decode; programmed, a description the component has put into that page goes out byte for byte.
TEST_F(BematechTabelas, DescricoesFicamNosBytesDaImpressoraNaLeituraENaProgramacao)
{
    // "Cartão", "Conferência" and "Maracujá", whose last byte the program's page reads as a blank
    const QByteArray cartao = "Cart\xC6o", conferencia = "Confer\x88ncia", maracuja = "Maracuj\xA0";
    // fromLatin1 gives one character per byte with the same value, so the emulator holds exactly
    // the bytes above. Maracujá ends in 0xA0, a no-break space that trimming a text would remove
    // along with the padding, losing the letter.
    const auto preparar = [&](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.formasPagamento[2] = {QString::fromLatin1(cartao), plat::Decimal(0), true};
        e.formasPagamento[3] = {QString::fromLatin1(maracuja), plat::Decimal(0), true};
        e.relatorios[2] = {QString::fromLatin1(conferencia), 0};
        e.relatorios[3] = {QString::fromLatin1(maracuja), 0};
        e.naoFiscais[1] = {QString::fromLatin1(conferencia), plat::Decimal(0), 0};
        e.naoFiscais[2] = {QString::fromLatin1(maracuja), plat::Decimal(0), 0};
    };
    // Works on any of the three lists. SA and SU are skipped because the driver adds them itself;
    // what remains was read from the printer and is turned back into bytes.
    const auto descricoes = [](const auto* lista) {
        QList<QByteArray> r;
        for (const auto& item : *lista)
            if (item->Indice != QLatin1String("SA") && item->Indice != QLatin1String("SU"))
                r << plat::TextoParaAnsi(item->Descricao);
        return r;
    };
    // Each entry loads a table and returns its descriptions. The payment methods appear twice
    // because the two printers keep them in different registers, and both readings must preserve
    // the bytes.
    const struct {
        const char* nome;
        Protocolo protocolo;
        std::function<QList<QByteArray>()> ler;
        QList<QByteArray> esperadas;
    } leituras[] = {
        {"formas de pagamento do registrador 49", Protocolo::MFD,
         [&] { ecf->CarregaFormasPagamento(); return descricoes(ecf->FormasPagamento()); }, {cartao, maracuja}},
        {"formas de pagamento do registrador 32", Protocolo::Antigo,
         [&] { ecf->CarregaFormasPagamento(); return descricoes(ecf->FormasPagamento()); }, {cartao, maracuja}},
        {"relatórios gerenciais", Protocolo::MFD,
         [&] { ecf->CarregaRelatoriosGerenciais(); return descricoes(ecf->RelatoriosGerenciais()); },
         {conferencia, maracuja}},
        {"comprovantes não fiscais", Protocolo::MFD,
         [&] { ecf->CarregaComprovantesNaoFiscais(); return descricoes(ecf->ComprovantesNaoFiscais()); },
         {conferencia, maracuja}},
    };
    for (const auto& c : leituras) {
        ativar(c.protocolo, preparar);
        EXPECT_EQ(Legiveis(c.ler()), Legiveis(c.esperadas)) << c.nome;
    }

    // "Crédito" as the component hands it over; the variable keeps the bytes the printer got
    const QByteArray credito = "Cr\x82" "dito";
    // In the literal above, \x82 is closed before "dito" because d is also a hex digit and would
    // join the escape. The brackets below matter too: 'R' + "04" would be pointer arithmetic, so
    // the string is joined to a QByteArray first. The indexes follow the prepared tables: reports
    // 2 and 3 are taken, which gives 04, and four non-fiscal entries give 05.
    const struct {
        const char* nome;
        std::function<void(QString&)> programar;
        QByteArray enviado;  // after the prefix
    } programacoes[] = {
        {"forma de pagamento", [&](QString& d) { ecf->ProgramaFormaPagamento(d, true, QString()); },
         'G' + P(credito, 16) + '1'},
        {"relatório gerencial", [&](QString& d) { ecf->ProgramaRelatorioGerencial(d, QString()); },
         'R' + ("04" + P(credito, 17))},
        {"comprovante não fiscal", [&](QString& d) { ecf->ProgramaComprovanteNaoFiscal(d, QString(), QString()); },
         '(' + ("05" + P(credito, 19))},
    };
    for (const auto& c : programacoes) {
        ativar(Protocolo::MFD, preparar);
        // One character per byte again, in a variable that the driver may rewrite.
        QString descricao = plat::AnsiParaTexto(credito);
        c.programar(descricao);
        // (the non-fiscal list, read first, asks for the partial totals too)
        const QList<QByteArray> comandos = enviados();
        // last() must not be called on an empty list, hence the assertion. Only the last command
        // is compared, as loading a list may send others before it.
        ASSERT_FALSE(comandos.isEmpty()) << c.nome;
        EXPECT_EQ(Legivel(comandos.last()), Legivel(pre() + c.enviado)) << c.nome;
        // Trimmed because the non-fiscal description comes back with its padding; é must still be
        // the byte 82.
        EXPECT_EQ(Legivel(plat::TextoParaAnsi(descricao).trimmed()), Legivel(credito)) << c.nome;
    }

    // A report that exists is named in the refusal in the program's text.
    ativar(Protocolo::MFD, preparar);
    // Holds the printer's bytes, 88 for ê, while the message expected below has the real letter.
    // The driver has to convert the name before it writes the error.
    QString repetido = plat::AnsiParaTexto(conferencia);
    EXPECT_EQ(falhaDe([&] { ecf->ProgramaRelatorioGerencial(repetido, QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Relatório Gerencial (Conferência) já existe.")}));

    // The old printer's search by description programs it: the program's text goes in the printer's
    // page, and the method it adds is found in the program's text.
    ativar(Protocolo::Antigo, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(0), false};
    });
    ecf->CarregaFormasPagamento();
    emu->limparQuadros();
    // The opposite direction: here the caller gives ordinary text. The command must carry é as 82,
    // yet the entry returned says "Crédito" and so can be found by the same text later.
    const TVOZaECFFormaPagamento* achada = ecf->AchaFPGDescricao(QStringLiteral("Crédito"), true, true, false);
    ASSERT_NE(achada, nullptr);
    EXPECT_EQ(s(achada->Indice), "02");
    EXPECT_EQ(s(achada->Descricao), "Crédito");
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + 'G' + P(credito, 16)}));
}

// The old printer takes a non-fiscal receipt as one command 25, so opening, item, subtotal and
// payment are only held in the driver until FechaNaoFiscal sends them together.
TEST_F(BematechTabelas, NaImpressoraAntigaONaoFiscalGuardaUmItemEVaiNumComandoAoFechar)
{
    ativar(Protocolo::Antigo, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(0), false};
        e.naoFiscais[1] = {QStringLiteral("Taxa"), plat::Decimal(0), 0};
    });
    // Raised for a second item, before it can replace the one held.
    const QString umItem = QStringLiteral("Essa versão de ECF apenas permite o registro de 1 Item não Fiscal");

    ecf->AbreNaoFiscal(QStringLiteral("123.456.789-09"), QString(), QString());
    ecf->RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(10), QByteArray());
    EXPECT_EQ(falhaDe([&] { ecf->RegistraItemNaoFiscal(QStringLiteral("02"), plat::Decimal(5), QByteArray()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), umItem}));
    // The discount is applied to the held item: 10 - 3 = 7, which goes out in cents over 14 digits
    // as 00000000000700, followed by the name of payment 01 in 16 columns.
    ecf->SubtotalizaNaoFiscal(plat::Decimal(-3), QByteArray());
    ecf->EfetuaPagamentoNaoFiscal(QStringLiteral("01"), plat::Decimal(7), QByteArray(), false);
    // Nothing may have reached the printer yet, not even the opening or the payment.
    EXPECT_EQ(Legiveis(enviados()), Legiveis({}));
    ecf->FechaNaoFiscal(QByteArray(), 0);
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + char(25) + "01" + "00000000000700" + P("Dinheiro", 16)}));

    // The item stays held until the next receipt is opened.
    EXPECT_EQ(falhaDe([&] { ecf->RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(1), QByteArray()); }).mensagem,
              umItem);
    // A discount to below nothing leaves nothing to send.
    ecf->AbreNaoFiscal(QString(), QString(), QString());
    // With 4 less 20 the value falls below zero; closing must then raise no error and send
    // nothing.
    ecf->RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(4), QByteArray());
    ecf->SubtotalizaNaoFiscal(plat::Decimal(-20), QByteArray());
    ecf->EfetuaPagamentoNaoFiscal(QStringLiteral("01"), plat::Decimal(0), QByteArray(), false);
    ecf->FechaNaoFiscal(QByteArray(), 0);
    // Nor does a receipt without a payment, nor a cancellation.
    ecf->AbreNaoFiscal(QString(), QString(), QString());
    ecf->RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(4), QByteArray());
    ecf->FechaNaoFiscal(QByteArray(), 0);
    // Cancelling here concerns only what the driver holds. The single check after it covers this
    // receipt and the one with the large discount.
    ecf->CancelaNaoFiscal();
    EXPECT_EQ(Legiveis(enviados()), Legiveis({}));

    ecf->AbreNaoFiscal(QString(), QString(), QString());
    ecf->RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(4), QByteArray());
    // The payment is accepted without being looked up. Its name is needed only for the command, so
    // the unknown index 09 fails when the receipt is closed, and still nothing is sent.
    ecf->EfetuaPagamentoNaoFiscal(QStringLiteral("09"), plat::Decimal(4), QByteArray(), false);
    EXPECT_EQ(falhaDe([&] { ecf->FechaNaoFiscal(QByteArray(), 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de pagamento: 09 não encontrada")}));
    EXPECT_EQ(Legiveis(enviados()), Legiveis({}));
}

// With the detail memory every step has its own command: M opens, N records an item, O gives the
// subtotal and Q cancels.
TEST_F(BematechTabelas, ComDetalheONaoFiscalEUmDocumentoComSeusCampos)
{
    ativar(Protocolo::MFD, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.naoFiscais[3] = {QStringLiteral("Taxa"), plat::Decimal(0), 0};
    });
    const QByteArray doc = "123.456.789-09";
    const QByteArray abre = pre() + 'M', cancela = pre() + 'Q';
    // The cases share one printer and depend on their order. The receipt opened by "sem documento
    // nada vai" is the one that receives the following items and the discount, and the last case
    // has to cancel it before opening another.
    const struct {
        const char* nome;
        std::function<void()> acao;
        QList<QByteArray> comandos;  // none: refused, nothing sent
    } casos[] = {
        {"consumidor inteiro",
         [&] {
             // The blanks after the document are trimmed before it fills its 29 columns. Name and
             // address take 30 and 80 more, but each goes only if the field before it does:
             // without a name the address is left out, and without a document the name is.
             ecf->AbreNaoFiscal(QString::fromLatin1(doc) + "  ", QStringLiteral("Maria"), QStringLiteral("Rua A, 1"));
             ecf->CancelaNaoFiscal();
         },
         {abre + P(doc, 29) + P("Maria", 30) + P("Rua A, 1", 80), cancela}},
        {"endereço sem nome não vai",
         [&] {
             ecf->AbreNaoFiscal(QString::fromLatin1(doc), QString(), QStringLiteral("Rua A"));
             ecf->CancelaNaoFiscal();
         },
         {abre + P(doc, 29), cancela}},
        {"sem documento nada vai", [&] { ecf->AbreNaoFiscal(QString(), QStringLiteral("Maria"), QString()); }, {abre}},
        {"sangria", [&] { ecf->RegistraItemNaoFiscal(QStringLiteral("SA"), plat::Decimal(5), "obs"); },
         {pre() + 'N' + "29" + "00000000000500"}},
        {"suprimento", [&] { ecf->RegistraItemNaoFiscal(QStringLiteral("SU"), plat::Decimal::deTexto(u"0.015"), QByteArray()); },
         {pre() + 'N' + "30" + "00000000000002"}},
        {"totalizador", [&] { ecf->RegistraItemNaoFiscal(QStringLiteral("03"), plat::Decimal::deTexto(u"1.5"), QByteArray()); },
         {pre() + 'N' + "03" + "00000000000150"}},
        {"valor grande demais", [&] { ecf->RegistraItemNaoFiscal(QStringLiteral("03"), plat::Decimal(1000000000000LL), QByteArray()); },
         {}},
        {"desconto", [&] { ecf->SubtotalizaNaoFiscal(plat::Decimal(-1), QByteArray()); }, {pre() + 'O' + 'd' + "00000000000100"}},
        {"acréscimo",
         [&] {
             // Closes off the receipt left open by the earlier cases, so the surcharge is tested
             // on a new one. Half a unit goes as 50 cents with 'a', where the discount has 'd' and
             // no sign.
             ecf->CancelaNaoFiscal();
             ecf->AbreNaoFiscal(QString(), QString(), QString());
             ecf->RegistraItemNaoFiscal(QStringLiteral("03"), plat::Decimal(2), QByteArray());
             ecf->SubtotalizaNaoFiscal(plat::Decimal::deTexto(u"0.5"), QByteArray());
         },
         {cancela, abre, pre() + 'N' + "03" + "00000000000200", pre() + 'O' + 'a' + "00000000000050"}},
    };
    for (const auto& c : casos) {
        const FalhaECF falha = falhaDe(c.acao);
        // An empty command list marks the refused case: 1000000000000 in cents has 15 digits, one
        // more than the field. The amount must be refused whole, since cutting it would record
        // another value.
        if (c.comandos.isEmpty()) {
            EXPECT_EQ(falha, (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"),
                                       QStringLiteral("Valor excede o tamanho do campo (14 dígitos).")}))
                << c.nome;
        } else {
            EXPECT_EQ(falha, FalhaECF{}) << c.nome;
        }
        EXPECT_EQ(Legiveis(enviados()), Legiveis(c.comandos)) << c.nome;
    }
}

TEST_F(BematechTabelas, SangriaComDetalheEOsTotaisLidosDeNovoDepoisDela)
{
    // The withdrawal names its payment "dinheiro", so the printer needs that method, here
    // registered as Dinheiro.
    ativar(Protocolo::MFD, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(0), false};
    });
    // Loads the totals first, so that there is an old value of zero which a stale list would still
    // show afterwards.
    ecf->LerTotaisComprovanteNaoFiscal();
    EXPECT_EQ((*ecf->ComprovantesNaoFiscais())[0]->Total, plat::Decimal(0));
    enviados();
    ecf->Sangria(plat::Decimal(50), QByteArray(), QStringLiteral("sangria"), QStringLiteral("dinheiro"), 0);
    const QList<QByteArray> cmds = enviados();
    // Only the first three commands are compared: the opening, item 29 with 5000 cents and a
    // subtotal of zero sent as a surcharge. The free state checked next proves that the receipt
    // was also closed.
    ASSERT_GE(cmds.size(), 3);
    EXPECT_EQ(Legiveis(cmds.mid(0, 3)), Legiveis({pre() + 'M', pre() + 'N' + "29" + "00000000005000",
                                                  pre() + 'O' + 'a' + "00000000000000"}));
    EXPECT_EQ(emu->estado().estado, estLivre);
    // The totals the withdrawal changed are read again, not taken from before it.
    ecf->LerTotaisComprovanteNaoFiscal();
    // Taken from the list after the new reading; SA stands first, and both its total and its
    // counter must show the withdrawal.
    const TVOZaECFComprovanteNaoFiscal* sa = (*ecf->ComprovantesNaoFiscais())[0];
    EXPECT_EQ(s(sa->Indice), "SA");
    EXPECT_EQ(sa->Total, plat::Decimal(50));
    EXPECT_EQ(sa->Contador, 1);
}

// Thirty lines of 43 characters and one to wrap: 1380 characters.
QByteArray TextoLongo()
{
    // The first line has 60 characters and must be broken; the others fit in the columns as they
    // are. The number is padded to two digits so that all thirty have the same length.
    QByteArray t = "uma linha longa demais para as colunas da impressora termica\n";
    for (int i = 1; i <= 30; ++i)
        t += QByteArray("Linha ") + QByteArray::number(i).rightJustified(2, '0') + QByteArray(35, '.') + '\n';
    return t;
}

TEST_F(BematechTabelas, TextoDoRelatorioEmBlocosDe620NaTermicaELinhaALinhaNaDeImpacto)
{
    // At 48 columns the line breaks before "impressora": the words up to "da" take 41 characters
    // and the next one would bring them to 52. The blank at the break gives way to the line feed.
    const QByteArray quebrada = "uma linha longa demais para as colunas da\nimpressora termica\n";
    // The sub-model set in the emulator decides what Termica() answers. The same text then goes
    // through both kinds of printer.
    for (const bool termica : {true, false}) {
        ativar(Protocolo::MFD, [&](EmuladorBematech& e, EstadoFiscalEmulado& estado) {
            e.identidade.subModelo = termica ? "MP-4000 TH FI" : "MP-2100 FI";
            estado.formasPagamento[2] = {QStringLiteral("Cartao"), plat::Decimal(0), true};
        });
        // Everything expected below rests on these two values, so the test stops here if either is
        // different.
        ASSERT_EQ(ecf->Termica(), termica);
        ASSERT_EQ(ecf->Colunas(), 48);
        // The long first line is replaced by its broken form and the rest of the text follows
        // unchanged from after the first line feed.
        const QByteArray esperado = quebrada + TextoLongo().mid(TextoLongo().indexOf('\n') + 1);
        // Report text goes with command 20 and linked-receipt text with 'C'. The same splitting
        // must apply to both, so each is opened, written and closed in turn.
        for (const char comando : {char(20), 'C'}) {
            if (comando == 20)
                ecf->AbreRelatorioGerencial(0);
            else
                ecf->AbreCupomVinculado(QString(), QStringLiteral("02"), QString(), plat::Decimal(0));
            // Drops the opening command, leaving only text commands to be counted.
            enviados();
            if (comando == 20)
                ecf->LinhaRelatorioGerencial(TextoLongo(), 0);
            else
                ecf->LinhaCupomVinculado(TextoLongo());
            const QList<QByteArray> cmds = enviados();
            // Closes either kind of document, so the next round can open its own. The text
            // commands were taken before it and don't include the closing.
            ecf->FechaRelatorio();
            QByteArray juntos;
            for (const QByteArray& c : cmds) {
                ASSERT_EQ(c.left(2), pre() + comando);
                const QByteArray texto = c.mid(2);
                if (termica) {
                    // Whole lines, at most 620 characters a command.
                    EXPECT_LE(texto.size(), 620);
                    EXPECT_TRUE(texto.endsWith('\n'));
                    juntos += texto;
                } else {
                    // One line a command, filled with blanks to the columns.
                    EXPECT_EQ(texto.size(), 48);
                    // The filling blanks can't be told from those between words once joined, so
                    // all blanks are removed here and from the expected text. The line feed the
                    // printer does not get is put back to keep the lines apart.
                    juntos += QByteArray(texto).replace(' ', "") + '\n';
                }
            }
            if (termica) {
                // Two commands hold at most 1240 characters, less than the text, so three are
                // needed.
                EXPECT_EQ(cmds.size(), 3);
                EXPECT_EQ(juntos, esperado);
            } else {
                // Two pieces of the broken line and the thirty others, one command each.
                EXPECT_EQ(cmds.size(), 32);
                EXPECT_EQ(juntos, QByteArray(esperado).replace(' ', ""));
            }
        }
    }
}

// The cases run in order on one printer. An unknown report or payment method is refused by looking
// at the tables, so no command goes out for it.
TEST_F(BematechTabelas, RelatorioGerencialECupomVinculadoAbertos)
{
    ativar(Protocolo::MFD, [](EmuladorBematech&, EstadoFiscalEmulado& e) {
        e.relatorios[2] = {QStringLiteral("Fechamento"), 0};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), plat::Decimal(0), true};
    });
    // An empty falha means that the action must succeed. The amount 50 goes in cents as
    // 00000000005000, and " 123 " is trimmed and filled with zeros to 000123. Without an amount,
    // the receipt number is left out as well.
    const struct {
        const char* nome;
        std::function<void()> acao;
        QList<QByteArray> comandos;
        FalhaECF falha;
    } casos[] = {
        {"relatório cadastrado", [&] { ecf->AbreRelatorioGerencial(2); }, {pre() + 'S' + "02"}, {}},
        {"relatório sem índice", [&] { ecf->AbreRelatorioGerencial(0); }, {pre() + char(20)}, {}},
        {"relatório que não existe", [&] { ecf->AbreRelatorioGerencial(5); }, {},
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("Relatório Gerencial: 05 não foi cadastrado.")}},
        {"fecha", [&] { ecf->FechaRelatorio(); }, {pre() + char(21)}, {}},
        {"vinculado com valor e COO", [&] { ecf->AbreCupomVinculado(QStringLiteral(" 123 "), QStringLiteral("02"), QStringLiteral("01"), plat::Decimal(50)); },
         {pre() + 'B' + P("Cartao", 16) + "00000000005000" + "000123"}, {}},
        {"vinculado sem valor", [&] { ecf->AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("02"), QString(), plat::Decimal(0)); },
         {pre() + 'B' + P("Cartao", 16)}, {}},
        {"vinculado que a impressora não aceita com valor",
         [&] {
             // Armed inside the action, so only this opening meets the refusal. The driver must
             // then repeat the command with nothing but the method's name, and report no failure
             // to the caller.
             emu->falharComando('B', FalhaBematech::status(0x04, 0, 1));
             ecf->AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("02"), QString(), plat::Decimal(50));
         },
         {pre() + 'B' + P("Cartao", 16) + "00000000005000" + "000123", pre() + 'B' + P("Cartao", 16)}, {}},
        {"vinculado de forma que não existe", [&] { ecf->AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("09"), QString(), plat::Decimal(5)); }, {},
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento: 09 não foi cadastrada.")}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(falhaDe(c.acao), c.falha) << c.nome;
        EXPECT_EQ(Legiveis(enviados()), Legiveis(c.comandos)) << c.nome;
    }
}

TEST_F(BematechTabelas, LeiturasImpactoDasAgulhasEIdentificacaoDoPAF)
{
    const QString semAgulhas =
        QStringLiteral("Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF.");
    ativar(Protocolo::Antigo);
    // The impact is held between 1 and 3: 7 goes as '3' and 0 as '1'.
    ecf->ImpactoAgulhas(7);
    ecf->ImpactoAgulhas(0);
    ecf->LeituraMemoriaFiscal(3, 5, true);
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 18), QTime()), false);
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + '|' + '3', pre() + '|' + '1', pre() + char(8) + "000003000005i",
                                              pre() + char(8) + "011226181226I"}));
    // An older version of the same printer must refuse the command. The driver is deactivated and
    // activated again so that it works with the changed identity.
    emu->identidade.versao = "0309";
    ecf->Desativar();
    ecf->Ativar();
    EXPECT_EQ(falhaDe([&] { ecf->ImpactoAgulhas(2); }), (FalhaECF{QStringLiteral("EVOZaECFErro"), semAgulhas}));

    ativar(Protocolo::MFD);
    EXPECT_EQ(falhaDe([&] { ecf->ImpactoAgulhas(2); }), (FalhaECF{QStringLiteral("EVOZaECFErro"), semAgulhas}));
    // The two texts are sent in the reverse order of the arguments, each in 42 columns, and
    // GetPAF() must give back the same 84 characters, blanks included.
    ecf->IdentificaPAF(QStringLiteral("Kestrunova 1.0"), QStringLiteral("0123abcd"));
    EXPECT_EQ(s(ecf->GetPAF()), (P("0123abcd", 42) + P("Kestrunova 1.0", 42)).toStdString());
    // Starts with a line of its own to show that the reading replaces the list rather than adding
    // to it.
    QStringList linhas{QStringLiteral("velha")};
    ecf->LeituraMFDSerial(10, 12, linhas, {docTodos});
    EXPECT_EQ(Textos(linhas), Textos({"ESPELHO MFD COO 000010 A 000012"}));
    EXPECT_EQ(Legiveis(enviados()), Legiveis({pre() + ">@" + P("0123abcd", 42) + P("Kestrunova 1.0", 42),
                                              pre() + ">EC" + "000010000012" + "1"}));
    // 1000000 has seven digits and the field six. The refusal comes before any command, as the
    // empty list after it shows.
    EXPECT_EQ(falhaDe([&] { ecf->LeituraMemoriaFiscal(1, 1000000, true); }).mensagem,
              QStringLiteral("Valor excede o tamanho do campo (6 dígitos)."));
    EXPECT_EQ(Legiveis(enviados()), Legiveis({}));
}

}  // namespace
