// The registers' rules without a screen: the instalment days of a payment condition.
#include "RegrasCadastro.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

TEST(GerarParcelas, TabelaDeCasos)
{
    const struct {
        int numero, periodo;
        bool entrada;
        QList<int> dias;
    } casos[] = {
        {3, 30, false, {30, 60, 90}}, {3, 30, true, {0, 30, 60}}, {1, 30, true, {0}},
        {3, 0, false, {0, 0, 0}},     {3, 0, true, {0, 0, 0}},   {0, 30, false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.numero << "x" << c.periodo << (c.entrada ? " com entrada" : ""));
        EXPECT_EQ(cadastro::GerarParcelas(c.numero, c.periodo, c.entrada), c.dias);
    }
}

}  // namespace
