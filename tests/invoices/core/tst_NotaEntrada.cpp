// Incoming invoices' rules without a screen: the line computation as a table, the plate state, and
// the apportioning of freight and insurance with the header's totals, the renumbering and the
// supplier's repeated number on the real database.
#include "FixtureNotaEntrada.h"
#include "NotaEntrada.h"

#include <DecimalTeste.h>

namespace {

using plat::Decimal;
using testsupport::D;

}  // namespace

// Checks the rules in two layers. The calculation and plate tests pass plain values to the
// nfentrada functions and compare the results, with no stored note. The fixture tests first write
// a note and its lines, let the function under test work on the stored rows, and then read them
// back as one compact string or a single query value. The header values passed to the apportioning
// and to the removal are supplied by the test, so they can differ on purpose from what the lines
// add up to.
TEST(NotaEntradaCalculo, Itens)
{
    // Regime 3 rows are decided by the CST, regime 1 rows by the CSOSN. In the CST 20 row the ICMS
    // is 18 % of 66.67, 12.0006, stored as 12.00, while the expected base stays the full 100.00.
    // In the one-cent row 12 % of 0.04 is 0.0048, which plain rounding would turn into 0.00, yet
    // 0.01 is expected. Expenses enter the total but not the subtotal: 30.00 + 1.50 = 31.50. A
    // zero subtotal expects a discount of 100.00 %.
    const struct {
        const char* nome;
        int regime, cst, csosn;
        const char *quantidade, *unitario, *desconto, *despesas, *aliq, *reducao, *pis, *cofins;
        const char *total, *subtotal, *perc, *icms, *base_icms, *valor_pis, *valor_cofins;
    } casos[] = {
        {"desconto", 3, 0, 0, "2", "10.00", "1.00", "0", "0", "0", "0", "0", "19.00", "20.00", "5.00", "0.00", "19.00", "0.00", "0.00"},
        {"CST 20 com base cheia guardada", 3, 20, 0, "1", "100.00", "0", "0", "18", "33.33", "0", "0", "100.00", "100.00", "0.00",
         "12.00", "100.00", "0.00", "0.00"},
        {"centavo mínimo", 3, 0, 0, "1", "0.04", "0", "0", "12", "0", "0", "0", "0.04", "0.04", "0.00", "0.01", "0.04", "0.00", "0.00"},
        {"CST 40 sem ICMS, PIS e COFINS sempre", 3, 40, 0, "1", "100.00", "0", "0", "18", "0", "1.65", "7.6", "100.00", "100.00",
         "0.00", "0.00", "100.00", "1.65", "7.60"},
        {"simples só com CSOSN 101", 1, 0, 101, "1", "50.00", "0", "0", "10", "0", "0", "0", "50.00", "50.00", "0.00", "5.00",
         "50.00", "0.00", "0.00"},
        {"simples com CSOSN 102", 1, 0, 102, "1", "50.00", "0", "0", "10", "0", "0", "0", "50.00", "50.00", "0.00", "0.00", "50.00",
         "0.00", "0.00"},
        {"sem CST conta como 00", 3, 0, 0, "3", "10.00", "0", "1.50", "10", "0", "0", "0", "31.50", "30.00", "0.00", "3.15", "31.50",
         "0.00", "0.00"},
        {"sem valores", 3, 0, 0, "0", "0", "0", "0", "18", "0", "0", "0", "0.00", "0.00", "100.00", "0.00", "0.00", "0.00", "0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nfentrada::TCalculoItem i;
        i.quantidade = D(c.quantidade);
        i.valor_unitario = D(c.unitario);
        i.valor_desconto = D(c.desconto);
        i.valor_despesas = D(c.despesas);
        i.icms_aliq = D(c.aliq);
        i.icms_aliq_reducao = D(c.reducao);
        i.pis_aliq = D(c.pis);
        i.cofins_aliq = D(c.cofins);
        i.cst = c.cst;
        i.csosn = c.csosn;
        // The last argument lets the computation write the bases; with false, as further down, a
        // typed base survives.
        nfentrada::CalcularItem(i, c.regime, true);
        EXPECT_EQ(i.valor_total, D(c.total));
        EXPECT_EQ(i.valor_subtotal, D(c.subtotal));
        EXPECT_EQ(i.valor_desconto_perc, D(c.perc));
        EXPECT_EQ(i.valor_icms, D(c.icms));
        EXPECT_EQ(i.valor_base_icms, D(c.base_icms));
        // The PIS/COFINS base has no column of its own because it must equal the line total in
        // every row, even where ICMS is reduced or absent.
        EXPECT_EQ(i.valor_base_pis_cofins, D(c.total));
        EXPECT_EQ(i.valor_pis, D(c.valor_pis));
        EXPECT_EQ(i.valor_cofins, D(c.valor_cofins));
    }
    // Bases not owned by the computation stay as typed.
    nfentrada::TCalculoItem i;
    i.quantidade = D("2");
    i.valor_unitario = D("10.00");
    i.valor_base_icms = D("7.00");
    nfentrada::CalcularItem(i, 3, false);
    EXPECT_EQ(i.valor_base_icms, D("7.00"));
    EXPECT_EQ(i.valor_total, D("20.00"));
    Decimal v;
    nfentrada::CalcularICMS(QStringLiteral("90"), D("18"), D("100"), D("33.33"), v);
    EXPECT_EQ(v, D("12.00"));
    // CST 0 must come back padded to two digits. Under regime 1 the CST 20 is ignored and the
    // CSOSN is returned.
    EXPECT_EQ(nfentrada::SituacaoICMS(3, 0, 0), QStringLiteral("00"));
    EXPECT_EQ(nfentrada::SituacaoICMS(1, 20, 101), QStringLiteral("101"));
}

TEST(NotaEntradaCalculo, UFDaPlaca)
{
    // An empty state is accepted, and so is EX, which is not a Brazilian state.
    for (const char* uf : {"", "SP", "EX", "TO", "DF"})
        EXPECT_TRUE(nfentrada::UFPlacaValida(QString::fromLatin1(uf))) << uf;
    // The match is exact: lower case, a single letter and a leading space are all refused.
    for (const char* uf : {"sp", "Sp", "XX", "S", " SP"})
        EXPECT_FALSE(nfentrada::UFPlacaValida(QString::fromLatin1(uf))) << uf;
}

namespace {

using NotaEntrada = TesteNotaEntradaSobre<TesteNucleo>;

TEST_F(NotaEntrada, RateioDeFreteESeguro)
{
    const struct {
        const char* nome;
        const char* produtos;
        QList<QPair<const char*, const char*>> linhas;  // total, gross weight
        const char* frete;
        const char* seguro;
        const char* esperado;
    } casos[] = {
        {"por peso", "100.00", {{"30.00", "1"}, {"70.00", "3"}}, "10.00", "0", "1:2.50/0.00 2:7.50/0.00"},
        {"por valor", "100.00", {{"30.00", "0"}, {"70.00", "0"}}, "10.00", "0", "1:3.00/0.00 2:7.00/0.00"},
        {"resto na linha 1", "30.00", {{"10.00", "0"}, {"10.00", "0"}, {"10.00", "0"}}, "10.00", "0",
         "1:3.34/0.00 2:3.33/0.00 3:3.33/0.00"},
        {"primeira linha de nota nova", "0", {{"50.00", "0"}}, "10.00", "5.00", "1:10.00/5.00"},
        {"valor dos produtos diferente das linhas", "100.00", {{"30.00", "0"}, {"60.00", "0"}}, "0", "10.00",
         "1:0.00/4.00 2:0.00/6.00"},
        {"linhas sem valor", "0", {{"0", "0"}, {"0", "0"}}, "10.00", "2.00", "1:10.00/2.00 2:0.00/0.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh note per row keeps one case's lines out of the next one's result.
        const int id = nota(c.produtos);
        int item = 0;
        for (const auto& [total, peso] : c.linhas)
            linha(id, ++item, total, peso);
        nfentrada::RateiaFreteSeguro(id, {D(c.frete), D(c.seguro), D(c.produtos)});
        EXPECT_EQ(rateio(id), QString::fromLatin1(c.esperado));
    }
}

TEST_F(NotaEntrada, RemocaoRenumeraETotaliza)
{
    const int id = nota("30.00");
    linha(id, 1, "10.00");
    linha(id, 2, "10.00");
    linha(id, 3, "10.00");
    banco->executar(QStringLiteral("update nota_entrada_item set valor_icms = item, valor_desconto = 1 where item = 3"));
    nfentrada::TTotaisNota t;
    nfentrada::RemoverItemNota(nfentrada::TTabelaNota::Itens, id, 1, {D("10.00"), D("0"), D("30.00")}, &t);
    // The former lines 2 and 3 are 1 and 2; shared by the products value held before the removal,
    // the new line 1 takes the remainder.
    EXPECT_EQ(rateio(id), QStringLiteral("1:6.67/0.00 2:3.33/0.00"));
    EXPECT_EQ(t.valor_produtos, D("20.00"));
    EXPECT_EQ(t.valor_total, D("30.00"));  // freight + lines
    EXPECT_EQ(t.valor_icms, D("3.00"));
    // The header row must hold the same totals that were returned through t.
    EXPECT_EQ(banco->valor(QStringLiteral("select valor_produtos || ' ' || valor_total || ' ' || valor_icms || ' ' || valor_desconto "
                                          "|| ' ' || valor_frete from nota_entrada where id_nota_entrada = %1")
                               .arg(id)),
              QStringLiteral("20.00 30.00 3.00 1.00 10.00"));
    banco->executar(QStringLiteral("insert into nota_entrada_duplicata (id_nota_entrada, id_empresa, item, numero_duplicata, "
                                   "data_vencimento, valor) values (%1, 1, 1, 'A', '2026-12-20', 10), (%1, 1, 2, 'B', "
                                   "'2026-12-21', 10), (%1, 1, 3, 'C', '2026-12-22', 10)")
                        .arg(id));
    // Installments take no part in the apportioning, so the values are empty and no totals are
    // requested.
    nfentrada::RemoverItemNota(nfentrada::TTabelaNota::Duplicatas, id, 2, {}, nullptr);
    // The query does not filter by note, so it relies on the table holding only this note's
    // installments.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(item || numero_duplicata, ' ' order by item) from nota_entrada_duplicata")),
              QStringLiteral("1A 2C"));
}

TEST_F(NotaEntrada, NumeroRepetidoDoFornecedorNoAno)
{
    const int primeira = nota("0", "2026-03-10", 100);
    // A note is not a duplicate of itself: its own id is left out of the search.
    EXPECT_FALSE(nfentrada::NumeroDuplicado(primeira, 1, 100, QDate(2026, 3, 10)));
    // Id 0 excludes no stored note. The year decides, not the date, so December still collides
    // with March.
    EXPECT_TRUE(nfentrada::NumeroDuplicado(0, 1, 100, QDate(2026, 12, 1)));
    EXPECT_FALSE(nfentrada::NumeroDuplicado(0, 1, 100, QDate(2025, 12, 1)));
    EXPECT_FALSE(nfentrada::NumeroDuplicado(0, 2, 100, QDate(2026, 12, 1)));
    EXPECT_FALSE(nfentrada::NumeroDuplicado(0, 1, 101, QDate(2026, 12, 1)));
}

}  // namespace
