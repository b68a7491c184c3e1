// The printer's tables as the driver keeps them: the tax-code grammar that turns a caller's code into
// the printer's index, the other lookups, the payment methods' order, the sums of the non-taxed
// totalizers, the consumer's rules, and the one-line text form of each value class.
#include "DonoECFTeste.h"
#include "FalhaECF.h"

#include <VOZaECFClass.h>
#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

#include <QLocale>

#include <gtest/gtest.h>

using ecfteste::DonoECFTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

// The text becomes UTF-8 bytes, the form the accented expected strings in these tests have, and a
// failed comparison then prints readable text.
std::string s(const QString& t)
{
    return t.toStdString();
}

// Amounts are built from text with a decimal point, so a value such as 0.005 reaches the rounding
// checks exactly and not as the nearest binary fraction.
plat::Decimal dec(const char* texto)
{
    return plat::Decimal::deTexto(QString::fromLatin1(texto));
}

// A driver whose printer has a few programmed tables, filled when the component loads them.
class DriverComTabelas : public TVOZaECFClass {
public:
    // The component is handed to the base as owner and then told of its driver, so each needs the
    // other. The tests declare the component before the driver, which makes the driver go first at
    // the end of the scope.
    explicit DriverComTabelas(DonoECFTeste& dono, bool mfd = false) : TVOZaECFClass(&dono)
    {
        // The flag is set before a table is loaded, because the standard non-taxed totalizers
        // depend on it: with it the list also has FS1, IS1 and NS1, without it just F1, I1 and N1.
        fpMFD = mfd;
        dono.driver = this;
    }

    // The base load runs before the first New(), and the rates are then added to the list it
    // leaves. The other loads below keep the same order.
    void CarregaAliquotas() override
    {
        TVOZaECFClass::CarregaAliquotas();
        // The index "a1" is in small letters on purpose: the code "TA1" must find it and come back
        // as "a1", as the printer has it, not as the caller typed it. Three rates are T and one is
        // S, so a search by value can also fail on the type alone.
        const struct {
            const char* indice;
            const char* aliquota;
            char tipo;
        } programadas[] = {{"01", "18.00", 'T'}, {"02", "12.00", 'T'}, {"03", "5.00", 'S'}, {"a1", "7.00", 'T'}};
        for (const auto& p : programadas) {
            TVOZaECFAliquota* a = fpAliquotas->New();
            a->Indice = QLatin1String(p.indice);
            a->Aliquota = dec(p.aliquota);
            a->SetTipo(QLatin1Char(p.tipo));
        }
    }

    void CarregaFormasPagamento() override
    {
        TVOZaECFClass::CarregaFormasPagamento();
        // The first element names the pair type and the braces after it follow. "Cheque  " ends in
        // two blanks so that an exact search for "Cheque" shows they are ignored.
        for (const auto& [indice, descricao] : {std::pair{"01", u"DINHEIRO"}, {"02", u"CARTÃO CREDITO"}, {"03", u"Cheque  "}}) {
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = QLatin1String(indice);
            f->Descricao = QString::fromUtf16(descricao);
        }
    }

    void CarregaRelatoriosGerenciais() override
    {
        TVOZaECFClass::CarregaRelatoriosGerenciais();
        TVOZaECFRelatorioGerencial* r = fpRelatoriosGerenciais->New();
        r->Indice = QStringLiteral("01");
        r->Descricao = QStringLiteral("TEF");
    }

    void CarregaComprovantesNaoFiscais() override
    {
        TVOZaECFClass::CarregaComprovantesNaoFiscais();
        // The second voucher has index "02" but payment form "03", so a search by payment form
        // that looked at the voucher's own index would be caught.
        for (const auto& [indice, descricao, fpg] : {std::tuple{"01", "SANGRIA", "01"}, {"02", "SUPRIMENTO", "03"}}) {
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = QLatin1String(indice);
            c->Descricao = QLatin1String(descricao);
            c->FormaPagamento = QLatin1String(fpg);
        }
    }

    void CarregaUnidadesMedida() override
    {
        TVOZaECFClass::CarregaUnidadesMedida();
        TVOZaECFUnidadeMedida* u = fpUnidadesMedida->New();
        u->Indice = QStringLiteral("1");
        // The blanks on both sides and the mixed case make the search for "KG" pass only if the
        // entry is trimmed and compared without case.
        u->Descricao = QStringLiteral(" Kg ");
    }

    // The printer's day totals of the standard totalizers.
    plat::Decimal GetTotalSubstituicaoTributaria() override { return dec("1.10"); }
    // The six amounts all differ, so a total stored under the wrong totalizer shows up in the F1
    // to NS1 text that TotaisESomasDosNaoTributados compares.
    plat::Decimal GetTotalIsencao() override { return dec("2.20"); }
    plat::Decimal GetTotalNaoTributado() override { return dec("3.30"); }
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override { return dec("4.40"); }
    plat::Decimal GetTotalIsencaoISSQN() override { return dec("5.50"); }
    plat::Decimal GetTotalNaoTributadoISSQN() override { return dec("6.60"); }
};

// A default failure is the expected value for a row that must raise nothing. It is static because
// callers receive a reference.
const FalhaECF& semFalha()
{
    static const FalhaECF f;
    return f;
}

// The code given here is the one the message must quote, which may already be rewritten: "N7" is
// refused as "N3", the top of the 1 to 3 range.
FalhaECF invalida(const char* codigo)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota inválida: ") + QLatin1String(codigo)};
}

// Used for a well-formed rate that no programmed entry matches. The message quotes the code as the
// caller wrote it, comma included, as in "12,005".
FalhaECF naoEncontrada(const char* codigo)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota não encontrada: ") + QLatin1String(codigo)};
}

// One row per branch of the grammar, on rates 01 T 18 %, 02 T 12 %, 03 S 5 %, a1 T 7 % and the
// standard non-taxed totalizers (their ISSQN forms only with a detail memory).
TEST(VOZaECFTabelas, GramaticaDosCodigosDeAliquota)
{
    // The code is both input and output, so each row gives its text before and after the search. A
    // failed search may still have changed it: "SF" without the detail memory raises, yet leaves
    // "FS1".
    const struct {
        const char* codigo;
        bool mfd;
        const char* achada;  // the rate's index; nullptr: nothing found
        const char* depois;  // the caller's code afterwards
        FalhaECF falha;
    } casos[] = {
        // non-taxed ICMS: the totalizer's number from the second character, 1 to 3
        {"F", false, nullptr, "F1", semFalha()},
        {"FF", false, nullptr, "F1", semFalha()},
        {"II", false, nullptr, "I1", semFalha()},
        {"NN", false, nullptr, "N1", semFalha()},
        {"N0", false, nullptr, "N1", semFalha()},
        {"I2", false, nullptr, "I2", invalida("I2")},
        {"N7", false, nullptr, "N3", invalida("N3")},
        // their ISSQN forms: the number from the third character
        {"FS", true, nullptr, "FS1", semFalha()},
        {"FS", false, nullptr, "FS1", invalida("FS1")},
        {"NS3", true, nullptr, "NS3", invalida("NS3")},
        // S before the kind: the ISSQN totalizer written the other way round
        {"SF", true, nullptr, "FS1", semFalha()},
        {"SF", false, nullptr, "FS1", invalida("FS1")},
        {"SI2", true, nullptr, "IS2", invalida("IS2")},
        {"SN", true, nullptr, "NS1", semFalha()},
        // S and T before a printer's index; an index not programmed finds nothing and raises nothing
        {"S03", false, "03", "03", semFalha()},
        {"S09", false, nullptr, "09", semFalha()},
        {"T02", false, "02", "02", semFalha()},
        {"T09", false, nullptr, "09", semFalha()},
        {"TA1", false, "a1", "a1", semFalha()},
        // a rate as a number, of either type or of the one written after it
        {"18", false, "01", "01", semFalha()},
        {"18T", false, "01", "01", semFalha()},
        {"18S", false, nullptr, "18S", naoEncontrada("18S")},
        {"5S", false, "03", "03", semFalha()},
        {"5T", false, nullptr, "5T", naoEncontrada("5T")},
        {"5,00", false, "03", "03", semFalha()},
        {"12.00T", false, "02", "02", semFalha()},
        // to the hundredth, halves away from zero
        {"17.996", false, "01", "01", semFalha()},
        {"12.004", false, "02", "02", semFalha()},
        {"12,005", false, nullptr, "12,005", naoEncontrada("12,005")},
        {"abc", false, nullptr, "abc", invalida("abc")},
        {"1,2,3", false, nullptr, "1,2,3", invalida("1,2,3")},
    };
    // Each row gets its own component and driver, so the tables are loaded afresh under that row's
    // memory flag and nothing carries over from the row before.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + (c.mfd ? " MFD" : ""));
        DonoECFTeste dono;
        DriverComTabelas d(dono, c.mfd);
        QString codigo = QLatin1String(c.codigo);
        TVOZaECFAliquota* achada = nullptr;
        // The failure's class and message are compared together. When the search raises, the
        // assignment inside the lambda never happens and the pointer keeps its initial null, which
        // the else branch below relies on.
        EXPECT_EQ(falhaDe([&] { achada = d.AchaICMSAliquota(codigo); }), c.falha);
        if (c.achada) {
            // This has to be an ASSERT, since the next check dereferences the pointer. It ends the
            // whole test, so the remaining rows are not run.
            ASSERT_NE(achada, nullptr);
            EXPECT_EQ(s(achada->Indice), c.achada);
        } else {
            EXPECT_EQ(achada, nullptr);
        }
        // Checked after failures too, because a refused code can come back normalised.
        EXPECT_EQ(s(codigo), c.depois);
    }
}

TEST(VOZaECFTabelas, AliquotaPorValorETipo)
{
    DonoECFTeste dono;
    DriverComTabelas d(dono);
    // Only 5 % of type S exists at that value, so 'T' finds nothing, while a blank or an unknown
    // letter such as 'x' does not filter by type and still gives "03". 7 % exists as T alone,
    // hence nothing for 'S'.
    const struct {
        const char* aliquota;
        char tipo;
        const char* achada;
    } casos[] = {
        {"5", 'S', "03"}, {"5", ' ', "03"}, {"5", 'x', "03"}, {"5", 'T', nullptr}, {"5", 's', "03"}, {"7", 'S', nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.aliquota) + c.tipo);
        TVOZaECFAliquota* a = d.AchaICMSAliquota(dec(c.aliquota), QLatin1Char(c.tipo));
        // A dash stands for "no entry" on both sides, so a null result is compared as text and
        // never dereferenced.
        EXPECT_EQ(a ? s(a->Indice) : std::string("-"), c.achada ? c.achada : "-");
    }
}

// A table is loaded once through the component, whichever lookup or property reads it first.
TEST(VOZaECFTabelas, CadaTabelaCarregadaUmaVezPelasBuscas)
{
    DonoECFTeste dono;
    DriverComTabelas d(dono);
    // The searches below run on one driver, and their order matters: the component notes each
    // load, and the list at the end expects them in order of first use.
    QString codigo = QStringLiteral("T01");
    d.AchaICMSAliquota(codigo);
    d.AchaICMSIndice(QStringLiteral("02"));
    d.Aliquotas();
    d.AchaFPGIndice(QStringLiteral("01"));
    d.AchaFPGDescricao(QStringLiteral("DIN"), false, false, false);
    d.AchaCNFFormaPagamento(QStringLiteral("01"));
    d.AchaCNFIndice(QStringLiteral("01"));
    // The total is zero although this driver reports 1.10 for F1: loading the list does not read
    // the totals, which takes a separate call to LerTotaisTotalizadoresNaoTributados.
    EXPECT_EQ(d.SomaTotalizadorNaoTributadoIndice(QStringLiteral("F")), plat::Decimal(0));
    // "FF" goes to the totalizers' branch of the rate search, which must reuse the list the sum
    // has just loaded and not load it again.
    codigo = QStringLiteral("FF");
    d.AchaICMSAliquota(codigo);
    // The lists are compared item by item, so a second load of a table, a missing one or a
    // different order fails here.
    EXPECT_EQ(dono.chamadas, (QStringList{QStringLiteral("CarregaAliquotas"), QStringLiteral("CarregaFormasPagamento"),
                                          QStringLiteral("CarregaComprovantesNaoFiscais"),
                                          QStringLiteral("CarregaTotalizadoresNaoTributados")}));
}

TEST(VOZaECFTabelas, BuscasPorDescricao)
{
    DonoECFTeste dono;
    DriverComTabelas d(dono);
    // Without the exact flag "dinh" is enough to find "DINHEIRO"; with it the whole text must
    // match. "cartao credito" needs both the case and the accent options to equal "CARTÃO
    // CREDITO". A searched text longer than the entry finds nothing.
    const struct {
        const char16_t* descricao;
        bool exata, semCaixa, semAcentos;
        const char* achada;
    } casos[] = {
        {u"dinh", false, true, false, "01"},
        {u"dinh", true, true, false, nullptr},
        {u"dinh", false, false, false, nullptr},
        {u"DINH", false, false, false, "01"},
        {u"DINHEIRO  ", true, false, false, "01"},
        {u"CARTAO", false, false, true, "02"},
        {u"CARTAO", false, false, false, nullptr},
        {u"cartao credito", true, true, true, "02"},
        // case is a..z only: an accented small letter stays small
        {u"cartão", false, true, false, nullptr},
        {u"CARTÃO CREDITO À VISTA", false, false, false, nullptr},
        // the entry's blanks at the end never count
        {u"Cheque", true, false, false, "03"},
    };
    for (const auto& c : casos) {
        // The descriptions are kept as UTF-16 literals so the accented letters reach the search
        // unchanged.
        const QString descricao = QString::fromUtf16(c.descricao);
        SCOPED_TRACE(s(descricao) + (c.exata ? " exata" : "") + (c.semCaixa ? " sem caixa" : "") +
                     (c.semAcentos ? " sem acentos" : ""));
        TVOZaECFFormaPagamento* f = d.AchaFPGDescricao(descricao, c.exata, c.semCaixa, c.semAcentos);
        EXPECT_EQ(f ? s(f->Indice) : std::string("-"), c.achada ? c.achada : "-");
    }
    // the reports and the vouchers, the same way without the accent option
    ASSERT_NE(d.AchaRGDescricao(QStringLiteral("tef"), true, true), nullptr);
    // Same text as above, but case now counts, so "tef" is no longer "TEF".
    EXPECT_EQ(d.AchaRGDescricao(QStringLiteral("tef"), true, false), nullptr);
    ASSERT_NE(d.AchaCNFDescricao(QStringLiteral("SUPRI"), false, false), nullptr);
    // The result is dereferenced here, which the ASSERT just before makes possible.
    EXPECT_EQ(s(d.AchaCNFDescricao(QStringLiteral("SUPRI"), false, false)->Indice), "02");
    EXPECT_EQ(d.AchaCNFDescricao(QStringLiteral("SUPRI"), true, false), nullptr);
    // units: trimmed on both sides, case does not count
    ASSERT_NE(d.AchaUMDDescricao(QStringLiteral("KG")), nullptr);
    // Units have no partial match: "K" is the start of "Kg" but not the whole of it.
    EXPECT_EQ(d.AchaUMDDescricao(QStringLiteral("K")), nullptr);
}

TEST(VOZaECFTabelas, BuscasPorIndiceExatas)
{
    DonoECFTeste dono;
    DriverComTabelas d(dono);
    // Indices are compared as text, not as numbers, so "2" does not find "02".
    EXPECT_NE(d.AchaFPGIndice(QStringLiteral("02")), nullptr);
    EXPECT_EQ(d.AchaFPGIndice(QStringLiteral("2")), nullptr);
    EXPECT_NE(d.AchaRGIndice(QStringLiteral("01")), nullptr);
    // The driver does not trim the index it is given. The component does that before asking, as
    // its own tests show with " 01 ".
    EXPECT_EQ(d.AchaRGIndice(QStringLiteral("01 ")), nullptr);
    // "03" is the payment form of SUPRIMENTO, whose own index is "02".
    EXPECT_EQ(s(d.AchaCNFFormaPagamento(QStringLiteral("03"))->Descricao), "SUPRIMENTO");
    EXPECT_EQ(d.AchaCNFFormaPagamento(QStringLiteral("3")), nullptr);
    EXPECT_NE(d.AchaUMDIndice(QStringLiteral("1")), nullptr);
    // the rates' and totalizers' indices do not count case
    EXPECT_EQ(s(d.AchaICMSIndice(QStringLiteral("A1"))->Indice), "a1");
    EXPECT_EQ(s(d.AchaTotalizadorNaoTributadoIndice(QStringLiteral("n1"))->Indice), "N1");
    // This driver has no detail memory, so the ISSQN totalizers are not in its list.
    EXPECT_EQ(d.AchaTotalizadorNaoTributadoIndice(QStringLiteral("NS1")), nullptr);
}

TEST(VOZaECFTabelas, TotaisESomasDosNaoTributados)
{
    DonoECFTeste dono;
    // The detail memory is on, so the list starts with six standard totalizers and the ISSQN ones
    // can be summed as well.
    DriverComTabelas d(dono, true);
    TVOZaECFTotalizadoresNaoTributados* lista = d.TotalizadoresNaoTributados();
    // a driver's own totalizers beside the standard ones
    for (const auto& [indice, total] :
         {std::pair{"F2", "0.015"}, {"f3", "0.01"}, {"F0", "100"}, {"FX", "100"}, {"IS2", "0.5"}}) {
        TVOZaECFTotalizadorNaoTributado* t = lista->New();
        t->Indice = QLatin1String(indice);
        t->Total = dec(total);
    }
    // Run after the extra entries are added, to show that reading the day's totals fills the six
    // standard ones and leaves the others' amounts alone.
    d.LerTotaisTotalizadoresNaoTributados();
    QStringList totais;
    for (const auto& t : *lista)
        totais << t->Indice + QLatin1Char('=') + t->Total.paraTexto();
    EXPECT_EQ(s(totais.join(QLatin1Char(' '))),
              "F1=1.10 I1=2.20 N1=3.30 FS1=4.40 IS1=5.50 NS1=6.60 F2=0.015 f3=0.01 F0=100 FX=100 IS2=0.5");
    // "F" adds F1, F2 and f3 (1.125, to the cent halves to even), not F0, FX or FS1
    EXPECT_EQ(d.SomaTotalizadorNaoTributadoIndice(QStringLiteral("F")), dec("1.12"));
    // The kind may be given in small letters, just as the entry "f3" counts for "F".
    EXPECT_EQ(d.SomaTotalizadorNaoTributadoIndice(QStringLiteral("f")), dec("1.12"));
    // IS1 and IS2 add up: 5.50 + 0.5 = 6.00. A sum for "I" alone would be a different one.
    EXPECT_EQ(d.SomaTotalizadorNaoTributadoIndice(QStringLiteral("IS")), dec("6.00"));
    // A kind with no entries gives zero and raises nothing.
    EXPECT_EQ(d.SomaTotalizadorNaoTributadoIndice(QStringLiteral("X")), plat::Decimal(0));
}

TEST(VOZaECFTabelas, OrdenarFormasPorDataEDescricao)
{
    TVOZaECFFormasPagamento lista;
    // On the 18th "VALE" is earlier in the day than "cheque" and, with case counted, would also
    // sort before it, so the expected 05 before 02 proves that both hour and case are ignored.
    const struct {
        const char* indice;
        QDate dia;
        QTime hora;
        const char* descricao;
    } formas[] = {
        {"01", QDate(2026, 12, 19), QTime(18, 0), "dinheiro"},
        {"02", QDate(2026, 12, 18), QTime(9, 0), "VALE"},
        {"03", QDate(2026, 12, 19), QTime(8, 0), "  CARTAO"},
        {"04", QDate(), QTime(), "ZZ"},
        {"05", QDate(2026, 12, 18), QTime(23, 0), "cheque"},
    };
    for (const auto& f : formas) {
        TVOZaECFFormaPagamento* p = lista.New();
        p->Indice = QLatin1String(f.indice);
        p->Descricao = QLatin1String(f.descricao);
        // A form without a day keeps its default invalid date, and such an entry must come first
        // after sorting.
        if (f.dia.isValid())
            p->Data = QDateTime(f.dia, f.hora);
    }
    lista.Ordenar();
    QStringList ordem;
    for (const auto& f : lista)
        ordem << f->Indice;
    // the day counts, not the hour; then the description without its blanks and case
    EXPECT_EQ(s(ordem.join(QLatin1Char(' '))), "04 05 02 03 01");
}

TEST(VOZaECFTabelas, ConsumidorERegras)
{
    TVOZaECFConsumidor c;
    const struct {
        const char* documento;
        const char* nome;
        const char* endereco;
        const char* erro;
    } recusados[] = {
        {"", "ANA", "RUA A", "CPF/CNPJ Não informado"},
        {"   ", "", "", "CPF/CNPJ Não informado"},
        {"12345678909", "  ", "RUA A", "Para informar o Endereço é necessário informar o Nome"},
    };
    // The blanks around the document and the name are there to be removed: the loop below reads
    // both back trimmed.
    c.AtribuiConsumidor(QStringLiteral(" 12345678909 "), QStringLiteral(" ANA "), QString());
    // Set after the assignment and not before, because assigning a consumer clears the sent flag.
    c.SetEnviado(true);
    for (const auto& r : recusados) {
        SCOPED_TRACE(r.erro);
        // A document of blanks counts as missing, and so does a name of blanks when an address is
        // given. The check must come before anything is stored, or the earlier consumer would be
        // lost.
        EXPECT_EQ(falhaDe([&] {
                      c.AtribuiConsumidor(QLatin1String(r.documento), QLatin1String(r.nome), QLatin1String(r.endereco));
                  }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"), QString::fromUtf8(r.erro)}));
        // nothing stored, the one before still sent
        EXPECT_EQ(s(c.Documento()), "12345678909");
        EXPECT_EQ(s(c.Nome()), "ANA");
        EXPECT_TRUE(c.Enviado());
    }
    c.AtribuiConsumidor(QStringLiteral("11.222.333/0001-81"), QStringLiteral("BAR DO ZÉ"), QStringLiteral(" RUA B, 10 "));
    EXPECT_TRUE(c.Atribuido());
    // A new consumer has not been sent yet, even though the one it replaces had been.
    EXPECT_FALSE(c.Enviado());
    EXPECT_EQ(s(c.Endereco()), "RUA B, 10");
    c.SetEnviado(true);
    EXPECT_TRUE(c.Enviado());
    c.Zera();
    EXPECT_FALSE(c.Atribuido());
    EXPECT_TRUE(c.Documento().isEmpty() && c.Nome().isEmpty() && c.Endereco().isEmpty());
    // nothing to send for nobody, whatever the flag
    c.SetEnviado(false);
    EXPECT_TRUE(c.Enviado());
}

// Each class written and read back; the text is the same whatever the machine's locale.
TEST(VOZaECFTabelas, TextoDeCadaClasseNosDoisSentidos)
{
    // A default-constructed QLocale takes the current default, which is kept here to be put back
    // at the end.
    const QLocale antes;
    // This locale writes decimals with a point, so text that followed the default locale would
    // give "7.5" where "7,5" is expected.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    TVOZaECFAliquota a;
    a.Sequencia = 3;
    a.Indice = QStringLiteral("03");
    a.Aliquota = dec("7.50");
    a.SetTipo(QLatin1Char('S'));
    a.Total = dec("150.125");
    // The total is written to the cent with halves to even, so 150.125 becomes 150,12, and
    // trailing zeros go, so 7.50 becomes 7,5. The text read back therefore holds the rounded
    // total.
    EXPECT_EQ(s(a.AsString()), "3|03|7,5|S|150,12|");
    TVOZaECFAliquota a2;
    a2.SetAsString(a.AsString());
    EXPECT_EQ(s(a2.AsString()), "3|03|7,5|S|150,12|");
    // A small "t" is accepted for a rate and stored as "T". The non-taxed totalizer is stricter
    // and refuses a small "s", as TextoRecusadoNaoMudaNada shows.
    a2.SetAsString(QStringLiteral("1|01|18|t|0|"));
    EXPECT_EQ(a2.Tipo(), QLatin1Char('T'));
    EXPECT_EQ(a2.Aliquota, plat::Decimal(18));
    a2.SetAsString(QStringLiteral("2|02|12||1.234,5"));  // a blank type is ICMS; no final separator needed
    EXPECT_EQ(s(a2.AsString()), "2|02|12|T|1234,5|");

    TVOZaECFTotalizadorNaoTributado t;
    t.Indice = QStringLiteral("FS1");
    t.SetTipo(QLatin1Char('S'));
    // Half a cent rounds to the even neighbour, zero, and is written as plain "0".
    t.Total = dec("0.005");
    EXPECT_EQ(s(t.AsString()), "FS1|S|0|");
    t.SetAsString(QStringLiteral("N1|T|2,50|"));
    EXPECT_EQ(s(t.AsString()), "N1|T|2,5|");

    TVOZaECFFormaPagamento f;
    f.Indice = QStringLiteral("02");
    f.Descricao = QStringLiteral("CARTÃO");
    f.PermiteVinculado = false;
    // Rounded to the cent this is 100.00, and the zeros after the comma are dropped.
    f.Total = dec("99.999");
    f.Data = QDateTime(QDate(2026, 12, 19), QTime(14, 5, 9));
    f.TipoDoc = QStringLiteral("CC");
    EXPECT_EQ(s(f.AsString()), "02|CARTÃO|0|100|19/12/26 14:05:09|CC|");
    TVOZaECFFormaPagamento f2;
    f2.SetAsString(f.AsString());
    EXPECT_EQ(s(f2.AsString()), s(f.AsString()));
    // "True" is read like -1 and written back as -1. A date without an hour means midnight, and
    // midnight is written without the hour, so the text returns as it came. The two-digit year 09
    // is 2009.
    f2.SetAsString(QStringLiteral("01|DINHEIRO|True|10,5|31/12/09||"));
    EXPECT_TRUE(f2.PermiteVinculado);
    EXPECT_EQ(f2.Data, QDateTime(QDate(2009, 12, 31), QTime(0, 0)));
    EXPECT_EQ(s(f2.AsString()), "01|DINHEIRO|-1|10,5|31/12/09||");
    // An empty date field is allowed and leaves the date invalid, replacing the one read just
    // before.
    f2.SetAsString(QStringLiteral("01|DINHEIRO|false|0||X|"));
    EXPECT_FALSE(f2.PermiteVinculado);
    EXPECT_FALSE(f2.Data.isValid());

    TVOZaECFRelatorioGerencial r;
    r.Indice = QStringLiteral("02");
    r.Descricao = QStringLiteral("SANGRIA");
    r.Contador = 3;
    // This class writes no separator after its last field, unlike the others here.
    EXPECT_EQ(s(r.AsString()), "02|SANGRIA|3");
    TVOZaECFRelatorioGerencial r2;
    r2.SetAsString(r.AsString());
    EXPECT_EQ(s(r2.AsString()), "02|SANGRIA|3");

    // PermiteVinculado is not set below, so the -1 expected in the text is its default, true.
    TVOZaECFComprovanteNaoFiscal c;
    c.Indice = QStringLiteral("01");
    c.Descricao = QStringLiteral("SUPRIMENTO");
    c.FormaPagamento = QStringLiteral("01");
    c.Total = dec("10.5");
    c.Contador = 2;
    EXPECT_EQ(s(c.AsString()), "01|SUPRIMENTO|-1|01|10,5|2|");
    TVOZaECFComprovanteNaoFiscal c2;
    c2.SetAsString(QStringLiteral("05|TROCO|0|02|0,10|7|"));
    EXPECT_FALSE(c2.PermiteVinculado);
    EXPECT_EQ(s(c2.AsString()), "05|TROCO|0|02|0,1|7|");
    // Reading over a filled entry replaces its fields, the flag included: it goes from 0 back to
    // -1.
    c2.SetAsString(c.AsString());
    EXPECT_EQ(s(c2.AsString()), s(c.AsString()));

    QLocale::setDefault(antes);
}

// A short line or a bad field is refused with its reason and changes nothing of the entry.
TEST(VOZaECFTabelas, TextoRecusadoNaoMudaNada)
{
    // The entries get known contents first, so that the final checks can tell whether a refused
    // text left something behind.
    TVOZaECFRelatorioGerencial r;
    r.Indice = QStringLiteral("02");
    r.Descricao = QStringLiteral("SANGRIA");
    r.Contador = 3;
    TVOZaECFAliquota a;
    a.SetAsString(QStringLiteral("1|01|18|T|10|"));
    TVOZaECFTotalizadorNaoTributado t;
    TVOZaECFFormaPagamento f;
    f.SetAsString(QStringLiteral("01|DINHEIRO|-1|10|19/12/26||"));
    TVOZaECFComprovanteNaoFiscal c;
    c.SetAsString(QStringLiteral("01|SUPRIMENTO|-1|01|10,5|2|"));
    // The actions capture the entries by reference and run later, in the loop. Several rows have
    // good fields before the bad one, as in "05|TROCO|três", so storing fields while still reading
    // would leave "05" and "TROCO" behind. A closing separator does not count as one more field:
    // "02|TROCO|0|01|1|" has five.
    const struct {
        const char* rotulo;
        std::function<void()> acao;
        const char* erro;
    } casos[] = {
        {"duas partes", [&] { r.SetAsString(QStringLiteral("05|TROCO")); },
         "TVOZaECFRelatorioGerencial.AsString: são necessários 3 campos, o texto tem 2"},
        {"vazio", [&] { r.SetAsString(QString()); },
         "TVOZaECFRelatorioGerencial.AsString: são necessários 3 campos, o texto tem 0"},
        {"contador", [&] { r.SetAsString(QStringLiteral("05|TROCO|três")); },
         "Valor inválido para TVOZaECFRelatorioGerencial.Contador: \"três\""},
        {"tipo", [&] { a.SetAsString(QStringLiteral("2|02|12|X|5|")); },
         "Valores válidos para TVOZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS"},
        {"total com ponto", [&] { a.SetAsString(QStringLiteral("2|02|12|T|5.5|")); },
         "Valor inválido para TVOZaECFAliquota.Total: \"5.5\""},
        {"sequência", [&] { a.SetAsString(QStringLiteral("256|02|12|T|5|")); },
         "Valor inválido para TVOZaECFAliquota.Sequencia: \"256\""},
        {"tipo do totalizador em minúscula", [&] { t.SetAsString(QStringLiteral("FS1|s|0|")); },
         "Valores válidos para TVOZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS"},
        {"booleano", [&] { f.SetAsString(QStringLiteral("02|CHEQUE|sim|0|||")); },
         "Valor inválido para TVOZaECFFormaPagamento.PermiteVinculado: \"sim\""},
        {"data", [&] { f.SetAsString(QStringLiteral("02|CHEQUE|0|0|31/02/26||")); },
         "Valor inválido para TVOZaECFFormaPagamento.Data: \"31/02/26\""},
        {"cinco campos", [&] { c.SetAsString(QStringLiteral("02|TROCO|0|01|1|")); },
         "TVOZaECFComprovanteNaoFiscal.AsString: são necessários 6 campos, o texto tem 5"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.rotulo);
        // The expected messages have accents, so they are read as UTF-8; Latin-1 would split each
        // accented letter in two.
        EXPECT_EQ(falhaDe(k.acao), (FalhaECF{QStringLiteral("EVOZaECFErro"), QString::fromUtf8(k.erro)}));
    }
    EXPECT_EQ(s(r.AsString()), "02|SANGRIA|3");
    EXPECT_EQ(s(a.AsString()), "1|01|18|T|10|");
    // This entry was never filled, so the text shows its defaults: no index, type T, total zero.
    EXPECT_EQ(s(t.AsString()), "|T|0|");
    EXPECT_EQ(s(f.AsString()), "01|DINHEIRO|-1|10|19/12/26||");
    EXPECT_EQ(s(c.AsString()), "01|SUPRIMENTO|-1|01|10,5|2|");
}

TEST(VOZaECFTabelas, AssignCopiaOsCamposDaClasse)
{
    TVOZaECFFormaPagamento f;
    f.SetAsString(QStringLiteral("03|CHEQUE|0|12,34|18/12/26 10:00:00|CH|"));
    TVOZaECFFormaPagamento copia;
    // A value different from the source's "CH" makes it visible that Assign leaves this field
    // alone.
    copia.TipoDoc = QStringLiteral("MEU");
    copia.Assign(f);
    // the document kind stays the copy's own
    EXPECT_EQ(s(copia.AsString()), "03|CHEQUE|0|12,34|18/12/26 10:00:00|MEU|");

    TVOZaECFAliquota a;
    a.SetAsString(QStringLiteral("7|04|25|S|3|"));
    TVOZaECFAliquota b;
    b.Assign(a);
    // For a rate Assign copies all five fields of the text, the sequence number among them.
    EXPECT_EQ(s(b.AsString()), "7|04|25|S|3|");
}

// Accented letters to their base letters; what else no printer prints becomes a blank, but the
// backspace and the line breaks.
TEST(VOZaECFTabelas, SemAcentosParaImpressora)
{
    // The conversion gives one byte per character, which is the form the function works on.
    const QByteArray ansi = plat::TextoParaAnsi(QStringLiteral("AÇÃO é ü Ñ\x08\n\r\t\x1b\x7f€ºª x"));
    // The length is kept, one byte out for each byte in. The seven blanks are the tab, the escape,
    // the delete, "€", "º" and "ª", plus the blank already before the "x".
    EXPECT_EQ(RemoverAcentosECF(ansi), QByteArray("ACAO e u N\x08\n\r") + QByteArray(7, ' ') + "x");
}

}  // namespace
