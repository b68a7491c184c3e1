// A duplicated product's price and margin by the price rule ("V" from the margin, "P" from the price),
// a cost of 0 leaving the price and no margin.
#include "DuplicacaoProduto.h"

#include <DecimalTeste.h>

#include <gtest/gtest.h>

namespace {

using testsupport::D;

TEST(Duplicar, RegraDePrecoETabela)
{
    const struct {
        const char* tipo;
        const char* custo;
        const char* venda;
        const char* margem;
        const char* vendaEsperada;
        const char* margemEsperada;
    } casos[] = {
        {"V", "10.00", "0", "25", "12.50", "25"},
        {"V", "10.00", "11.00", "0", "11.00", "0"},
        {"V", "0", "11.00", "40", "11.00", "0"},
        {"P", "8.00", "10.00", "0", "10.00", "25.00"},
        {"P", "3.00", "4.00", "0", "4.00", "33.33"},
        {"P", "0", "4.00", "10", "4.00", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.custo + " " + c.venda + " " + c.margem);
        const produto::TPrecoMargem r =
            produto::CalculoMargemDuplicacao(QString::fromLatin1(c.tipo), D(c.custo), D(c.venda), D(c.margem));
        EXPECT_EQ(r.venda, D(c.vendaEsperada));
        EXPECT_EQ(r.margem, D(c.margemEsperada));
    }
}

}  // namespace
