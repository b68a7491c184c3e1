// The money rules of a sale: the service charge to the cent with halves to the even cent, the same
// in the program and in the queries, and the same cents on the touch tiles as in the rule.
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

}  // namespace
