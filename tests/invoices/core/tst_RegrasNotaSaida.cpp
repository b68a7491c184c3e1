// The outgoing note's rules without the database: the tax calculators, the line's recalculation, the
// apportioning of freight and insurance, the product's CFOP by purpose and state, and the header's checks.
#include <RegrasNotaSaida.h>

#include <DecimalTeste.h>

#include <gtest/gtest.h>

using namespace notasaida;
using testsupport::D;

namespace {

std::string t(const plat::Decimal& d)
{
    return d.arredondado(2).paraTexto().toStdString();
}

}  // namespace

TEST(CalculadorasNotaSaida, ICMSPorCodigoEArredondamento)
{
    const struct {
        const char* codigo;
        const char* aliq;
        const char* valor;
        const char* reducao;
        const char* icms;
        const char* base;
    } casos[] = {
        // 18 % of the reduced base 66.67 is 12.0006: the stored base is the reduced one.
        {"20", "18", "100", "33.33", "12.00", "66.67"},
        {"90", "18", "100", "33.33", "12.00", "66.67"},
        {"70", "18", "100", "33.33", "12.00", "66.67"},
        {"900", "18", "100", "33.33", "12.00", "66.67"},
        // 0.004 is raised to one cent.
        {"00", "1", "0.40", "0", "0.01", "0.40"},
        {"00", "18", "10", "50", "1.80", "10.00"},
        // The operation's own ICMS besides the substitution.
        {"10", "18", "100", "50", "18.00", "100.00"},
        // A deferral: the base without a value.
        {"51", "18", "100", "0", "0.00", "100.00"},
        // The Simples Nacional credit, on the whole value, and no base in the document.
        {"101", "2.5", "200", "0", "5.00", "0.00"},
        {"201", "2.5", "200", "0", "5.00", "0.00"},
        // No ICMS and no base.
        {"30", "18", "100", "0", "0.00", "0.00"},
        {"60", "18", "100", "0", "0.00", "0.00"},
        {"40", "18", "100", "0", "0.00", "0.00"},
        {"102", "18", "100", "0", "0.00", "0.00"},
        {"500", "18", "100", "0", "0.00", "0.00"},
        {"", "18", "100", "0", "0.00", "0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        plat::Decimal valor, base;
        CalcularICMS(QString::fromLatin1(c.codigo), D(c.aliq), D(c.valor), D(c.reducao), valor, &base);
        EXPECT_EQ(t(valor), c.icms);
        EXPECT_EQ(t(base), c.base);
    }
}

TEST(CalculadorasNotaSaida, IPIPISCOFINSArredondamMetadeParaOPar)
{
    const struct {
        const char* aliq;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"12.5", "1.00", "0.12"},  // 0.125
        {"12.5", "3.00", "0.38"},  // 0.375
        {"1.65", "100", "1.65"},
        {"7.6", "0.05", "0.00"},  // no cent floor outside the ICMS
        {"0", "100", "0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        plat::Decimal base, valor;
        CalcularIPI(QStringLiteral("50"), D(c.aliq), D(c.valor), base, valor);
        EXPECT_EQ(t(valor), c.esperado);
        EXPECT_EQ(base, D(c.valor));
        CalcularPIS(QString(), D(c.aliq), D(c.valor), base, valor);
        EXPECT_EQ(t(valor), c.esperado);
        CalcularCOFINS(QString(), D(c.aliq), D(c.valor), base, valor);
        EXPECT_EQ(t(valor), c.esperado);
    }
}

TEST(CalculadorasNotaSaida, RecalculoDaLinha)
{
    TValoresItem base;
    base.quantidade = D("2");
    base.valor_unitario = D("50");
    base.icms_aliq = D("18");
    base.pis_aliq = D("1.65");
    base.cofins_aliq = D("7.6");
    base.ipi_aliq = D("10");
    base.cst = 0;
    base.csosn = 101;

    // Normal regime: the CST.
    TValoresItem v = base;
    RecalcularItem(v, 3);
    EXPECT_EQ(t(v.valor_total), "100.00");
    EXPECT_EQ(t(v.valor_subtotal), "100.00");
    EXPECT_EQ(t(v.valor_icms), "18.00");
    EXPECT_EQ(t(v.valor_base_icms), "100.00");
    EXPECT_EQ(t(v.valor_base_pis_cofins), "100.00");
    EXPECT_EQ(t(v.valor_pis), "1.65");
    EXPECT_EQ(t(v.valor_cofins), "7.60");
    EXPECT_EQ(t(v.valor_ipi), "10.00");
    EXPECT_EQ(t(v.valor_desconto_perc), "0.00");

    // Simples Nacional: only CSOSN 101 yields ICMS.
    v = base;
    RecalcularItem(v, 1);
    EXPECT_EQ(t(v.valor_icms), "18.00");
    v = base;
    v.csosn = 102;
    RecalcularItem(v, 1);
    EXPECT_EQ(t(v.valor_icms), "0.00");
    v = base;
    v.cst = 40;
    RecalcularItem(v, 3);
    EXPECT_EQ(t(v.valor_icms), "0.00");

    // CFOP 2917 carries no ICMS base nor value.
    v = base;
    v.cfop = QStringLiteral("2917");
    RecalcularItem(v, 3);
    EXPECT_EQ(t(v.valor_icms), "0.00");
    EXPECT_EQ(t(v.valor_base_icms), "0.00");
    EXPECT_EQ(t(v.valor_pis), "1.65");

    // Discount: the net value and the percentage; the reduction leaves PIS/COFINS on the net value.
    v = base;
    v.cst = 20;
    v.icms_aliq_reducao = D("33.33");
    v.valor_desconto = D("10");
    RecalcularItem(v, 3);
    EXPECT_EQ(t(v.valor_total), "90.00");
    EXPECT_EQ(t(v.valor_desconto_perc), "10.00");
    EXPECT_EQ(t(v.valor_base_icms), "60.00");
    EXPECT_EQ(t(v.valor_base_pis_cofins), "90.00");

    // Without the calculations the typed bases and taxes stay; the total follows.
    v = base;
    v.efetuar_calculos = false;
    v.valor_icms = D("3.21");
    v.valor_base_icms = D("7.00");
    v.valor_despesas = D("5");
    RecalcularItem(v, 3);
    EXPECT_EQ(t(v.valor_icms), "3.21");
    EXPECT_EQ(t(v.valor_base_icms), "7.00");
    EXPECT_EQ(t(v.valor_total), "105.00");
}

// The typed substitution stays on the codes whose group has it; an IPI CST without tax keeps no IPI.
TEST(CalculadorasNotaSaida, RecalculoGuardaSoOQueOGrupoDoCodigoTem)
{
    const struct {
        int regime;
        int cst, csosn, cst_ipi;
        const char* esperado;  // "base/icms st base/rate/value ipi"
    } casos[] = {
        {3, 10, 101, 50, "100.00/18.00 st 140.00/18.00/7.20 ipi 10.00"},
        {3, 70, 101, 50, "100.00/18.00 st 140.00/18.00/7.20 ipi 10.00"},
        {3, 60, 101, 50, "0.00/0.00 st 140.00/18.00/7.20 ipi 10.00"},
        {3, 0, 101, 50, "100.00/18.00 st 0.00/18.00/0.00 ipi 10.00"},
        {3, 40, 101, 53, "0.00/0.00 st 0.00/18.00/0.00 ipi 0.00"},
        {1, 0, 202, 99, "0.00/0.00 st 140.00/18.00/7.20 ipi 10.00"},
        {1, 0, 500, 52, "0.00/0.00 st 140.00/18.00/7.20 ipi 0.00"},
        {1, 0, 102, 50, "0.00/0.00 st 0.00/18.00/0.00 ipi 10.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.cst) + "/" + std::to_string(c.csosn));
        TValoresItem v;
        v.quantidade = D("1");
        v.valor_unitario = D("100");
        v.icms_aliq = D("18");
        v.ipi_aliq = D("10");
        v.cst = c.cst;
        v.csosn = c.csosn;
        v.cst_ipi = c.cst_ipi;
        v.valor_base_icms_sub = D("140");
        v.icms_aliq_sub = D("18");
        v.valor_icms_sub = D("7.20");
        RecalcularItem(v, c.regime);
        EXPECT_EQ(t(v.valor_base_icms) + "/" + t(v.valor_icms) + " st " + t(v.valor_base_icms_sub) + "/" + t(v.icms_aliq_sub)
                      + "/" + t(v.valor_icms_sub) + " ipi " + t(v.valor_ipi),
                  c.esperado);
    }
}

TEST(RateioNotaSaida, FreteESeguroPorValorOuPeso)
{
    const auto linhas = [](std::initializer_list<std::pair<const char*, const char*>> l) {
        QList<TLinhaRateio> r;
        int item = 1;
        for (const auto& [valor, peso] : l) {
            TLinhaRateio x;
            x.item = item++;
            x.valor_total = D(valor);
            x.peso = D(peso);
            r << x;
        }
        return r;
    };
    const struct {
        const char* descricao;
        const char* frete;
        const char* seguro;
        const char* produtos;
        QList<TLinhaRateio> linhas;
        QStringList fretes;
        QStringList seguros;
    } casos[] = {
        {"three equal lines without weights", "10", "0", "30", linhas({{"10", "0"}, {"10", "0"}, {"10", "0"}}),
         {"3.34", "3.33", "3.33"}, {"0.00", "0.00", "0.00"}},
        // The freight follows the weights, the insurance the values.
        {"weights", "10", "6", "60", linhas({{"10", "1"}, {"20", "3"}, {"30", "0"}}), {"2.50", "7.50", "0.00"},
         {"1.00", "2.00", "3.00"}},
        // The first line of a new note: the goods value is still 0, the line takes all.
        {"first line of a new note", "10", "5", "0", linhas({{"250", "0"}}), {"10.00", "5.00"}, {}},
        {"goods value 0, two lines", "9", "0", "0", linhas({{"100", "0"}, {"200", "0"}}), {"3.00", "6.00"},
         {"0.00", "0.00"}},
        // Nothing to share by: line 1 takes everything.
        {"lines worth 0", "10", "2", "0", linhas({{"0", "0"}, {"0", "0"}}), {"10.00", "0.00"}, {"2.00", "0.00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        QList<TLinhaRateio> l = c.linhas;
        RatearFreteSeguro(D(c.frete), D(c.seguro), D(c.produtos), l);
        QStringList fretes, seguros;
        plat::Decimal somaFrete, somaSeguro;
        for (const TLinhaRateio& x : l) {
            fretes << x.frete.arredondado(2).paraTexto();
            seguros << x.seguro.arredondado(2).paraTexto();
            somaFrete += x.frete;
            somaSeguro += x.seguro;
        }
        if (l.size() == 1)
            fretes << seguros.first();
        else
            EXPECT_EQ(seguros, c.seguros);
        EXPECT_EQ(fretes, c.fretes);
        EXPECT_EQ(somaFrete, D(c.frete));
        EXPECT_EQ(somaSeguro, D(c.seguro));
    }
}

TEST(ProdutoNotaSaida, CfopPorFinalidadeEEstado)
{
    TCfopsProduto p;
    p.consumidor = QStringLiteral("5102");
    p.venda_outra_uf = QStringLiteral("6102");
    p.devolucao = QStringLiteral("5202");
    p.devolucao_outra_uf = QStringLiteral("6202");
    p.garantia = QStringLiteral("5949");
    p.garantia_outra_uf = QStringLiteral("6949");
    const struct {
        int finalidade;
        bool mesmaUf;
        const char* atual;
        const char* esperado;
    } casos[] = {
        {0, true, "", "5102"},  {0, false, "", "6102"},   {3, true, "", "5202"},     {3, false, "", "6202"},
        {9, true, "", "5949"},  {9, false, "", "6949"},   {7, true, "1202", "1202"}, {8, false, "1102", "1102"},
        {8, true, "", "5405"},  // empty: the note's CFOP
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.finalidade);
        EXPECT_EQ(CfopDoProduto(c.finalidade, c.mesmaUf, p, QString::fromLatin1(c.atual), QStringLiteral("5405")),
                  QString::fromLatin1(c.esperado));
    }
    // A product without the purpose's CFOP takes the note's.
    EXPECT_EQ(CfopDoProduto(0, true, TCfopsProduto{}, QString(), QStringLiteral("5405")), QStringLiteral("5405"));
}

TEST(CabecalhoNotaSaida, CfopsEUfDaPlaca)
{
    EXPECT_TRUE(CfopExigeReferenciado(QStringLiteral("5411")));
    EXPECT_TRUE(CfopExigeReferenciado(QStringLiteral("6202")));
    EXPECT_FALSE(CfopExigeReferenciado(QStringLiteral("6411")));
    EXPECT_FALSE(CfopExigeReferenciado(QStringLiteral("5102")));
    for (int f : {0, 3, 7})
        EXPECT_TRUE(FinalidadeExigeCfopSaida(f));
    for (int f : {8, 9})
        EXPECT_FALSE(FinalidadeExigeCfopSaida(f));
    EXPECT_TRUE(CfopDeSaida(QStringLiteral("6102")));
    EXPECT_FALSE(CfopDeSaida(QStringLiteral("1102")));
    const struct {
        const char* uf;
        bool valida;
    } ufs[] = {{"", true}, {"SP", true}, {"EX", true}, {"TO", true}, {"XX", false}, {"sp", false}, {"S", false}};
    for (const auto& u : ufs)
        EXPECT_EQ(UfPlacaValida(QString::fromLatin1(u.uf)), u.valida) << u.uf;
}
