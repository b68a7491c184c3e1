// The component's formatting tags (the driver's translations first, the generic lines and
// alignments where it has none or tags are ignored), cheque printing and the printer's switches.
#include <TextoAnsi.h>
#include <VOZaECF.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A printer of 10 columns in page 850; with `traduz` it has its own bold and double line.
class DriverTags : public TVOZaECFClass {
public:
    // The component builds this driver through the factory registered in SetUp, so the test never
    // holds it directly; the constructor leaves its address in `ultimo` for d() to find. The 10
    // columns set here are the width that the drawn lines and aligned blocks of the table are
    // measured against.
    explicit DriverTags(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("Tags");
        fpPaginaDeCodigo = 850;
        fpColunas = 10;
        ultimo = this;
    }
    ~DriverTags() override
    {
        // If a newer driver has already taken `ultimo`, the older one must leave it alone when it
        // dies, or d() would lose the live instance.
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverTags* ultimo = nullptr;

    bool traduz = false;
    QStringList chamadas;

    // An empty result means the driver has no translation, which sends the component to its
    // generic form. The literals are split because E, F and D are hexadecimal digits and would
    // otherwise be read as part of the \x escape.
    QByteArray TraduzirTag(const QByteArray& ATag) override
    {
        if (traduz && ATag == "<n>")
            return "\x1B" "E";
        if (traduz && ATag == "</n>")
            return "\x1B" "F";
        if (traduz && ATag == "</linha_dupla>")
            return "\x1B" "D";
        return {};
    }
    // ComandoLOG() is read while the driver's method is running, so the bracketed part shows that
    // the component set the log text before calling the driver.
    void registra(const QString& s) { chamadas << s + " [" + QString::fromUtf8(ComandoLOG()) + "]"; }
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override
    {
        registra(QStringList{Banco, Valor.paraTexto(), Favorecido, Cidade, Data.toString(Qt::ISODate), Observacao}.join(
            QLatin1Char('|')));
    }
    void MudaHorarioVerao() override { registra(QStringLiteral("verao")); }
    void MudaHorarioVerao(bool b) override { registra(QStringLiteral("verao ") + (b ? "sim" : "nao")); }
    void MudaArredondamento(bool b) override { registra(QStringLiteral("arredonda ") + (b ? "sim" : "nao")); }
    void PreparaTEF() override { registra(QStringLiteral("tef")); }
    QByteArray LeituraCMC7() override
    {
        registra(QStringLiteral("cmc7"));
        return "<12345678<0123456789>123456789012:";
    }
};

class VOZaECFTagsCheque : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be registered before SetModelo, so that choosing the model yields
        // this fake driver.
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverTags>(dono); });
        ecf.SetModelo(ecfBematech);
        // These three lines are the three line feeds expected from </pular_linhas>.
        ecf.SetLinhasEntreCupons(3);
    }
    // The registration outlives the fixture, so it is emptied here to keep the fake driver out of
    // other tests.
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    // Valid once SetUp has chosen the model and while `ecf` keeps that driver; there is no null
    // check.
    DriverTags& d() { return *DriverTags::ultimo; }

    TVOZaECF ecf;
};

TEST_F(VOZaECFTagsCheque, TagsDoDriverOuGenericas)
{
    // An odd remainder of a centred block goes to the right: "abc" in 10 columns leaves 7 blanks,
    // 3 before and 4 after. Text wider than the line is cut to 10. "Ação" takes 4 bytes in page
    // 850, hence 6 blanks of padding; counted in UTF-8 it would have 6 bytes and get 4.
    const struct {
        bool traduz;
        bool ignorar;
        const char* texto;
        QByteArray esperado;
    } casos[] = {
        // a driver without translations: the lines drawn, the blocks aligned to 10 columns
        {false, false, "</linha_simples>", "----------"},
        {false, false, "</linha_dupla>", "=========="},
        {false, false, "a</pular_linhas>b", "a\n\n\nb"},
        {false, false, "<ad>abc</ad>", "       abc"},
        {false, false, "<ae>abc</ae>", "abc       "},
        {false, false, "<ce>abc</ce>", "   abc    "},
        {false, false, "<ce>0123456789AB</ce>", "0123456789"},
        {false, false, "<n>x</n>", "x"},
        // the driver's own sequences win
        {true, false, "<n>x</n></linha_dupla>", "\x1B" "Ex\x1B" "F\x1B" "D"},
        // tags ignored: no sequence of the driver, the generic forms still
        {true, true, "<n>x</n></linha_dupla>", "x=========="},
        {true, true, "<ad>1</ad>", "         1"},
        // encoded to the printer's page before the tags are read
        {false, false, "<ae>Ação</ae>", "A\x87\xC6o      "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // Both switches are set on each pass, so no row inherits them from the one before.
        d().traduz = c.traduz;
        ecf.SetIgnorarTagsFormatacao(c.ignorar);
        EXPECT_EQ(ecf.DecodificarTagsFormatacao(QString::fromUtf8(c.texto)), c.esperado);
    }
    // without encoding, the text goes as the ANSI page has it
    ecf.SetIgnorarTagsFormatacao(false);
    d().traduz = false;
    EXPECT_EQ(ecf.DecodificarTagsFormatacao(QStringLiteral("Ação"), false), plat::TextoParaAnsi(QStringLiteral("Ação")));
}

TEST_F(VOZaECFTagsCheque, ChequeNumaLinhaSemBytesDeControleEChaves)
{
    // Control characters are removed, not replaced: "12\r\nmesa" becomes "12mesa", while the blank
    // after the \r in the name stays. Blanks left at the end are trimmed, and 150.567 is rounded
    // to 150.57.
    ecf.ImprimeCheque(QStringLiteral("001"), plat::Decimal::deTexto(u"150.567"),
                      QStringLiteral("Jo") + QChar(0x1B) + QStringLiteral("ão\r Silva") + QChar(0) + QChar(0x7F),
                      QStringLiteral("Recife\n"), QDateTime(QDate(2026, 12, 19), QTime(10, 0)),
                      QStringLiteral("Pedido 12\r\nmesa 4 \n  "));
    ASSERT_EQ(d().chamadas.size(), 1);
    // The driver receives the cleaned values themselves; the log repeats them in Brazilian form,
    // with a decimal comma and day/month/year.
    EXPECT_EQ(d().chamadas[0], QStringLiteral("001|150.57|João Silva|Recife|2026-12-19T10:00:00|Pedido 12mesa 4"
                                              " [ImprimeCheque( 001 , 150,57 , João Silva , Recife , 19/12/2026 , "
                                              "Pedido 12mesa 4 )]"));

    d().chamadas.clear();
    EXPECT_EQ(ecf.LeituraCMC7(), QByteArray("<12345678<0123456789>123456789012:"));
    // The overload without an argument logs the bare name. With a boolean the log shows -1 for
    // true and 0 for false.
    ecf.MudaHorarioVerao();
    ecf.MudaHorarioVerao(true);
    ecf.MudaArredondamento(false);
    ecf.PreparaTEF();
    EXPECT_EQ(d().chamadas, (QStringList{
                                QStringLiteral("cmc7 [LeituraCMC7]"),
                                QStringLiteral("verao [MudaHorarioVerao]"),
                                QStringLiteral("verao sim [MudaHorarioVerao( -1 )]"),
                                QStringLiteral("arredonda nao [MudaArredondamento( 0 )]"),
                                QStringLiteral("tef [PreparaTEF]"),
                            }));
}

}  // namespace
