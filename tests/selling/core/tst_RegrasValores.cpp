// The money rules of a sale: service charge, cover, total, per-person value, discount and addition,
// change and remainder, instalments; to the cent with halves to the even cent, the same in the
// program and in the queries, and the same cents on the touch tiles as in the rule.
#include "RegrasValores.h"
#include "VendaTouch.h"

#include <BancoTeste.h>
#include <DecimalTeste.h>
#include <Sql.h>

#include <gtest/gtest.h>

namespace {

using plat::Decimal;
using testsupport::BancoTeste;
using testsupport::D;

struct CasoTaxa {
    const char* base;
    const char* taxa;
};

// 12,25 has an exact half (1,225), which goes to the even cent; 0,05 goes to 0,00 and 0,15 to 0,02.
const CasoTaxa kCasos[] = {
    {"12.25", "1.22"}, {"0.05", "0.00"}, {"0.15", "0.02"},   {"45.50", "4.55"},   {"55.00", "5.50"},
    {"12.35", "1.24"}, {"0.00", "0.00"}, {"100.05", "10.00"}, {"100.15", "10.02"}, {"-12.25", "-1.22"},
    {"12.26", "1.23"}, {"9.99", "1.00"},
};

TEST(RegrasValores, TaxaDeServicoNoProgramaENaConsulta)
{
    BancoTeste banco;
    for (const CasoTaxa& c : kCasos) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(valores::TaxaServico(D(c.base)), D(c.taxa));
        plat::Consulta q(&banco.conexao());
        q.definirSQL(QStringLiteral("select ") + valores::SqlTaxaServico(QStringLiteral(":base")) +
                     QStringLiteral(" as taxa"));
        q.parametro(QStringLiteral("base"), QVariant::fromValue(D(c.base)));
        q.abrir();
        EXPECT_EQ(q.decimal(QStringLiteral("taxa")), D(c.taxa));
        EXPECT_EQ(q.decimal(QStringLiteral("taxa")).paraTexto(), D(c.taxa).comEscala(2).paraTexto());
    }
    EXPECT_EQ(valores::Dinheiro(D("2.345")), D("2.34"));
    EXPECT_EQ(valores::Dinheiro(D("2.355")), D("2.36"));
}

TEST(RegrasValores, TilesDoTouchComATaxaDaRegra)
{
    BancoTeste banco;
    int comanda = 100;
    for (const CasoTaxa& c : kCasos) {
        if (D(c.base) < Decimal())
            continue;
        plat::Consulta q(&banco.conexao());
        q.definirSQL(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_026, sit_001, ven_015, ven_009, "
                                    "dat_001_1) values (1, :id, 'C', :id, 8, 0, :total, localtimestamp)"));
        q.parametro(QStringLiteral("id"), comanda++);
        q.parametro(QStringLiteral("total"), QVariant::fromValue(D(c.base)));
        q.executar();
    }
    const QList<vendatouch::TTile> tiles = vendatouch::LerTiles(1, &banco.conexao());
    int vistos = 0;
    for (const vendatouch::TTile& t : tiles) {
        if (t.id_venda < 100)
            continue;
        ++vistos;
        const Decimal total = t.valor_venda - t.valor_tx;
        SCOPED_TRACE(total.paraTexto().toStdString());
        EXPECT_EQ(t.valor_tx, valores::TaxaServico(total));
    }
    EXPECT_EQ(vistos, 11);
}

// One table of sales through the rules the closing screen, the bill and the map use, in their
// order: service charge, cover, discount of a percentage of (items + service + cover), total,
// value per person less the advance payments, change of a payment.
TEST(RegrasValores, VendasDoMapaAoFechamento)
{
    const struct {
        const char* itens;
        int homens;
        const char* preco_homem;
        int mulheres;
        const char* preco_mulher;
        const char* desconto_percentual;
        int pessoas;
        const char* antecipado;
        const char* pago;
        const char* servico;
        const char* couvert;
        const char* desconto;
        const char* total;
        const char* por_pessoa;
        const char* troco;
        const char* restante;
    } casos[] = {
        {"12.25", 0, "0", 0, "0", "0", 2, "0", "20.00", "1.22", "0.00", "0.00", "13.47", "6.74", "6.530", "0.000"},
        {"0.05", 0, "0", 0, "0", "0", 3, "0", "0", "0.00", "0.00", "0.00", "0.05", "0.02", "0.000", "0.050"},
        {"45.50", 2, "10.00", 1, "8.50", "10", 4, "0", "50.00", "4.55", "28.50", "7.86", "70.69", "17.67", "0.000",
         "20.690"},
        {"45.50", 0, "0", 0, "0", "5", 0, "10.00", "100", "4.55", "0.00", "2.50", "47.55", "37.55", "52.450", "0.000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.itens) + " " + c.desconto_percentual);
        const Decimal servico = valores::TaxaServico(D(c.itens));
        const Decimal couvert = valores::Couvert(c.homens, D(c.preco_homem), c.mulheres, D(c.preco_mulher));
        const Decimal desconto = valores::ValorDoPercentual(D(c.itens) + servico + couvert, D(c.desconto_percentual));
        const Decimal total = valores::TotalVenda(D(c.itens), couvert, servico, desconto);
        EXPECT_EQ(servico, D(c.servico));
        EXPECT_EQ(couvert, D(c.couvert));
        EXPECT_EQ(desconto, D(c.desconto));
        EXPECT_EQ(total, D(c.total));
        EXPECT_EQ(valores::ValorPorPessoa(total - D(c.antecipado), c.pessoas), D(c.por_pessoa));
        const valores::TTrocoRestante tr = valores::TrocoERestante(total, D(c.pago));
        EXPECT_EQ(tr.troco.paraTexto(), QString::fromLatin1(c.troco));
        EXPECT_EQ(tr.restante.paraTexto(), QString::fromLatin1(c.restante));
    }
}

TEST(RegrasValores, ValorPorPessoaNaConsulta)
{
    BancoTeste banco;
    const struct {
        const char* valor;
        int pessoas;
        const char* esperado;
    } casos[] = {{"13.47", 2, "6.74"}, {"12.25", 2, "6.12"}, {"0.05", 3, "0.02"}, {"70.69", 4, "17.67"},
                 {"10.00", 0, "10.00"}, {"10.00", 3, "3.33"}, {"0.25", 10, "0.02"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " / " + std::to_string(c.pessoas));
        EXPECT_EQ(valores::ValorPorPessoa(D(c.valor), c.pessoas), D(c.esperado));
        plat::Consulta q(&banco.conexao());
        q.definirSQL(QStringLiteral("select ") +
                     valores::SqlValorPorPessoa(QStringLiteral("cast(:valor as numeric)"),
                                                QStringLiteral("cast(:pessoas as integer)")) +
                     QStringLiteral(" as v"));
        q.parametro(QStringLiteral("valor"), QVariant::fromValue(D(c.valor)));
        q.parametro(QStringLiteral("pessoas"), c.pessoas);
        q.abrir();
        EXPECT_EQ(q.decimal(QStringLiteral("v")), D(c.esperado));
    }
}

TEST(RegrasValores, DescontoAcrescimoEParcelas)
{
    EXPECT_EQ(valores::ValorDoPercentual(D("200.00"), D("10")), D("20.00"));
    EXPECT_EQ(valores::ValorDoPercentual(D("0.25"), D("10")), D("0.02"));
    EXPECT_EQ(valores::ValorDoPercentual(D("0.35"), D("10")), D("0.04"));
    EXPECT_EQ(valores::PercentualDoValor(D("30.00"), D("200.00"), 2), D("15.00"));
    EXPECT_EQ(valores::PercentualDoValor(D("1.00"), D("3.00"), 10), D("33.3333333333"));
    EXPECT_EQ(valores::PercentualDoValor(D("1.00"), D("0"), 10), D("0"));

    const auto texto = [](const QList<Decimal>& l) {
        QStringList r;
        for (const Decimal& d : l)
            r << d.paraTexto();
        return r.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(texto(valores::Parcelas(D("100.00"), 3)), "33.33 33.33 33.34");
    EXPECT_EQ(texto(valores::Parcelas(D("0.05"), 2)), "0.02 0.03");
    EXPECT_EQ(texto(valores::Parcelas(D("0.10"), 4)), "0.02 0.02 0.02 0.04");
    EXPECT_EQ(texto(valores::Parcelas(D("0.10"), 6)), "0.02 0.02 0.02 0.02 0.02 0.00");
    EXPECT_EQ(texto(valores::Parcelas(D("10.00"), 0)), "");
}

// A line's total as a fiscal item: unit | gross | other charges | discount, and always gross + charges
// - discount = the total.
TEST(RegrasValores, LinhaComoItemFiscal)
{
    struct Caso {
        const char* quantidade;
        const char* total;
        const char* item;
    };
    const Caso casos[] = {
        {"1", "127.50", "127.50|127.50|0.00|0.00"},  // one unit, add-ons in
        {"3", "52.50", "17.50|52.50|0.00|0.00"},     // three units whose add-ons divide evenly
        {"3", "10.00", "3.33|9.99|0.01|0.00"},       // the cent three units do not reach
        {"3", "10.01", "3.34|10.02|0.00|0.01"},      // the cent they pass
        {"1.5", "21.35", "14.23|21.34|0.01|0.00"},   // 21.345 goes to the even cent, as on the device
        {"0.350", "13.97", "39.91|13.97|0.00|0.00"}, // weighed
        {"0", "5.00", "5.00|5.00|0.00|0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        const valores::TItemFiscal f = valores::ItemFiscal(D(c.quantidade), D(c.total));
        const QString item = QStringList{f.unitario.comEscala(2).paraTexto(), f.bruto.comEscala(2).paraTexto(),
                                         f.outros.comEscala(2).paraTexto(), f.desconto.comEscala(2).paraTexto()}
                                 .join(QLatin1Char('|'));
        EXPECT_EQ(item.toStdString(), c.item);
        EXPECT_EQ(f.bruto + f.outros - f.desconto, D(c.total));
    }
}

}  // namespace
