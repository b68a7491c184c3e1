// The closing receipt's item datasets made from the sale's lines as the closing read them: equal plain
// items merged when the company groups them (never one with add-ons), the parts of a split item with
// their group's add-ons summed once under the last part, and a delivery's notes.
#include "ItensCupom.h"

#include <DecimalTeste.h>
#include <gtest/gtest.h>

namespace {

using testsupport::D;
using venda::TItemVenda;

TItemVenda linha(int nro, int material, const char* descricao, const char* qtde, const char* preco, const char* nota = nullptr)
{
    TItemVenda l;
    l.nro_item = nro;
    l.id_material = material;
    l.descricao = QString::fromUtf8(descricao);
    l.qtdevenda = D(qtde);
    l.vlrvenda = D(preco);
    l.valor_total = l.qtdevenda * l.vlrvenda;
    if (nota)
        l.observacao = QString::fromUtf8(nota);
    l.situacao = 4;
    l.status = QStringLiteral("ATIVO");
    return l;
}

// A table's sale: two equal beers, a third with a note, a pizza of size G with an add-on (so with an
// addition), and a half-and-half pizza whose two halves both carry the same edge.
QList<TItemVenda> venda()
{
    QList<TItemVenda> r{linha(1, 10, "CERVEJA", "1.000", "8.00"), linha(2, 10, "CERVEJA", "2.000", "8.00"),
                        linha(3, 10, "CERVEJA", "1.000", "8.00", " GELADA "), linha(4, 20, "PIZZA", "1.000", "40.00"),
                        linha(5, 20, "PIZZA", "0.500", "40.00", "FINA"), linha(6, 21, "CALABRESA", "0.500", "30.00")};
    r[3].b_venda_tamanho = true;
    r[3].nome_tamanho = QStringLiteral("Grande");
    r[3].acrescimo = D("5.00");
    r[3].opcionais = {{1, QStringLiteral("BORDA"), D("5.00")}};
    for (int i : {4, 5}) {
        r[i].item_fracionado = 1;
        r[i].opcionais = {{1, QStringLiteral("BORDA"), D("5.00")}};
    }
    return r;
}

// Each row as "number|description|quantity|total|service charge".
QStringList itens(TConjuntoMemoria& ds)
{
    QStringList r;
    for (ds.primeiro(); !ds.fim(); ds.proximo())
        r << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(ds.valor(QStringLiteral("nro_item")).toInt())
                 .arg(ds.valor(QStringLiteral("descricao_item")).toString(),
                      ds.valor(QStringLiteral("qtdevenda")).value<plat::Decimal>().paraTextoBrasil(3),
                      ds.valor(QStringLiteral("valor_total")).value<plat::Decimal>().paraTextoBrasil(2),
                      ds.valor(QStringLiteral("valor_taxa10")).value<plat::Decimal>().paraTextoBrasil(2));
    return r;
}

QStringList opcionais(TConjuntoMemoria& ds)
{
    QStringList r;
    for (ds.primeiro(); !ds.fim(); ds.proximo())
        r << QStringLiteral("%1|%2").arg(ds.valor(QStringLiteral("id_vendaitem")).toInt()).arg(ds.valor(QStringLiteral("descricao")).toString());
    return r;
}

TEST(ItensCupom, AgrupadosSozinhosFracionadosENotasDoDelivery)
{
    const QDateTime abertura(QDate(2026, 12, 19), QTime(20, 0));
    struct Caso {
        const char* nome;
        bool agrupar, taxa, notas;
        QStringList itens, fracionados, opcionais, opcionaisFracionados;
    };
    const Caso casos[] = {
        {"grouped, with the service charge: the equal beers merge under minus the product, first; the "
         "noted one merges apart; the pizza with an add-on stays alone",
         true, true, false,
         {QStringLiteral("-10|CERVEJA|3,000|24,00|2,40"), QStringLiteral("-10|CERVEJA|1,000|8,00|0,80"),
          QStringLiteral("4|PIZZA (Grande)|1,000|40,00|4,00")},
         {QStringLiteral("PIZZA|1/2"), QStringLiteral("CALABRESA|1/2")},
         {QStringLiteral("4|Opcional: BORDA (Valor: 5,00)")},
         {QStringLiteral("6|Opcional: BORDA (Valor: 5,00)")}},
        {"not grouped: every item alone in line order", false, false, false,
         {QStringLiteral("1|CERVEJA|1,000|8,00|0,00"), QStringLiteral("2|CERVEJA|2,000|16,00|0,00"),
          QStringLiteral("3|CERVEJA|1,000|8,00|0,00"), QStringLiteral("4|PIZZA (Grande)|1,000|40,00|0,00")},
         {QStringLiteral("PIZZA|1/2"), QStringLiteral("CALABRESA|1/2")},
         {QStringLiteral("4|Opcional: BORDA (Valor: 5,00)")},
         {QStringLiteral("6|Opcional: BORDA (Valor: 5,00)")}},
        {"a delivery's: a whole item's note is its first add-on line, a part's follows its description", false,
         false, true,
         {QStringLiteral("1|CERVEJA|1,000|8,00|0,00"), QStringLiteral("2|CERVEJA|2,000|16,00|0,00"),
          QStringLiteral("3|CERVEJA|1,000|8,00|0,00"), QStringLiteral("4|PIZZA (Grande)|1,000|40,00|0,00")},
         {QStringLiteral("PIZZA (OBS.: FINA)|1/2"), QStringLiteral("CALABRESA|1/2")},
         {QStringLiteral("3|Obs: GELADA"), QStringLiteral("4|Opcional: BORDA (Valor: 5,00)")},
         {QStringLiteral("6|Opcional: BORDA (Valor: 5,00)")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fechamento::TItensCupom r = fechamento::ItensCupomFechamento(venda(), c.agrupar, c.taxa, c.notas, abertura);
        EXPECT_EQ(itens(r.itens), c.itens);
        QStringList partes;
        for (r.fracionados.primeiro(); !r.fracionados.fim(); r.fracionados.proximo())
            partes << r.fracionados.valor(QStringLiteral("descricao_item")).toString() + QLatin1Char('|')
                          + r.fracionados.valor(QStringLiteral("qtd_fracao")).toString();
        EXPECT_EQ(partes, c.fracionados);
        EXPECT_EQ(opcionais(r.opcionais), c.opcionais);
        // Two halves with an edge each: one edge of 0,5 × 5,00 twice, printed once under the last half.
        EXPECT_EQ(opcionais(r.opcionaisFracionados), c.opcionaisFracionados);
    }
}

// The receipt engine's layout: every item alone, and each note a line of its own before the add-ons of
// its item or part.
TEST(ItensCupom, DoMotorDoCupomComAsNotas)
{
    fechamento::TItensCupom r = fechamento::ItensCupomVenda(venda(), false, 1, 9);
    EXPECT_EQ(itens(r.itens), (QStringList{QStringLiteral("1|CERVEJA|1,000|8,00|0,00"), QStringLiteral("2|CERVEJA|2,000|16,00|0,00"),
                                           QStringLiteral("3|CERVEJA|1,000|8,00|0,00"),
                                           QStringLiteral("4|PIZZA (Grande)|1,000|40,00|0,00")}));
    EXPECT_EQ(opcionais(r.opcionais),
              (QStringList{QStringLiteral("3|Obs:  GELADA "), QStringLiteral("4|Opcional: BORDA (Valor: 5,00)")}));
    EXPECT_EQ(opcionais(r.opcionaisFracionados),
              (QStringList{QStringLiteral("5|Obs: FINA"), QStringLiteral("6|Opcional: BORDA (Valor: 5,00)")}));
}

}  // namespace
