// The apportionment of a split item: by the largest part, by each part and by the 70 percent rule,
// with the shares in cents adding up to the price shown.
#include "ItemFracionado.h"

#include <ConfigArquivo.h>
#include <PastaPrograma.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;

QList<TItemFracionado> partes(const std::vector<const char*>& precos, const std::vector<int>& categorias)
{
    QList<TItemFracionado> r;
    for (size_t k = 0; k < precos.size(); ++k) {
        TItemFracionado p;
        p.id_material = int(k) + 10;
        p.nro_item = int(k) + 1;
        p.quantidade = Decimal(1);
        p.valor_unit = D(precos[k]);
        p.valor_unit_ref = p.valor_unit;
        p.id_categoria = categorias.at(k);
        r.append(p);
    }
    return r;
}

// What the composer does after a change: apportion, then the 70 percent rule when the caller turned
// it on (the current part is the last one added).
Decimal compor(QList<TItemFracionado>& itens, bool maior, bool regra70)
{
    Decimal p = fracionado::Ratear(itens, maior, regra70, QStringLiteral("G"), QStringLiteral("Grande"));
    if (regra70 && fracionado::Aplicar70pc(itens, int(itens.size()) - 1))
        p = fracionado::Ratear(itens, maior, regra70, QStringLiteral("G"), QStringLiteral("Grande"));
    return p;
}

Decimal soma(const QList<TItemFracionado>& itens)
{
    Decimal s;
    for (const auto& i : itens)
        s += i.valor_fracionado;
    return s;
}

}  // namespace

TEST(ItemFracionado, RateioEmTabela)
{
    const struct {
        const char* nome;
        std::vector<const char*> precos;
        std::vector<int> categorias;
        bool maior;
        bool regra70;
        std::vector<const char*> unitarios;  // valor_unit after the apportionment
        std::vector<const char*> partes;     // valor_fracionado
        const char* item;
        const char* rotulo;
        const char* quantidade;
    } casos[] = {
        {"por parte", {"40.00", "30.00"}, {1, 1}, false, false, {"40.00", "30.00"}, {"20.00", "15.00"}, "35.00", "R$ 35,00", "0.500"},
        {"pela maior", {"40.00", "30.00"}, {1, 1}, true, false, {"40.00", "40.00"}, {"20.00", "20.00"}, "40.00", "R$ 40,00", "0.500"},
        {"pela maior, a maior por último", {"30.00", "40.00"}, {1, 1}, true, false, {"40.00", "40.00"}, {"20.00", "20.00"}, "40.00", "R$ 40,00", "0.500"},
        {"70 % por parte", {"40.00", "30.00"}, {1, 2}, false, true, {"56.00", "42.00"}, {"28.00", "21.00"}, "49.00", "R$ 49,00", "0.500"},
        {"70 % pela maior: média dos ajustados", {"40.00", "30.00"}, {1, 2}, true, true, {"56.00", "42.00"}, {"24.50", "24.50"}, "49.00", "R$ 49,00", "0.500"},
        {"70 % ligado, uma categoria: média", {"40.00", "30.00"}, {1, 1}, true, true, {"40.00", "30.00"}, {"17.50", "17.50"}, "35.00", "R$ 35,00", "0.500"},
        {"70 % ligado, uma categoria, por parte", {"40.00", "30.00"}, {1, 1}, false, true, {"40.00", "30.00"}, {"20.00", "15.00"}, "35.00", "R$ 35,00", "0.500"},
        // The cents rule: the last part takes what the rounding left over.
        {"10 em três, por parte", {"10.00", "10.00", "10.00"}, {1, 1, 1}, false, false, {"10.00", "10.00", "10.00"}, {"3.33", "3.33", "3.34"}, "10.00", "R$ 10,00", "0.333"},
        {"10 em três, pela maior", {"10.00", "9.00", "8.00"}, {1, 1, 1}, true, false, {"10.00", "10.00", "10.00"}, {"3.33", "3.33", "3.34"}, "10.00", "R$ 10,00", "0.333"},
        {"parte arredondada para cima", {"10.01", "10.00", "10.00"}, {1, 1, 1}, false, false, {"10.01", "10.00", "10.00"}, {"3.34", "3.33", "3.33"}, "10.00", "R$ 10,00", "0.333"},
        // Halves go to the even cent: 20,01 / 2 = 10,005 gives 10,00, and 5,005 gives 5,00.
        {"meio para par no preço", {"10.01", "10.00"}, {1, 1}, false, false, {"10.01", "10.00"}, {"5.00", "5.00"}, "10.00", "R$ 10,00", "0.500"},
        {"quatro partes, pela maior", {"45.90", "39.90", "52.50", "41.00"}, {1, 1, 1, 1}, true, false,
         {"52.50", "52.50", "52.50", "52.50"}, {"13.12", "13.12", "13.12", "13.14"}, "52.50", "R$ 52,50", "0.250"},
        {"quatro partes, por parte", {"45.90", "39.90", "52.50", "41.00"}, {1, 1, 1, 1}, false, false,
         {"45.90", "39.90", "52.50", "41.00"}, {"11.48", "9.98", "13.12", "10.24"}, "44.82", "R$ 44,82", "0.250"},
        {"três categorias, 70 % por parte", {"10.00", "20.00", "30.00"}, {1, 2, 1}, false, true,
         {"21.00", "42.00", "63.00"}, {"7.00", "14.00", "21.00"}, "42.00", "R$ 42,00", "0.333"},
        {"70 % com meio centavo", {"10.01", "10.01", "10.01"}, {1, 2, 3}, false, true,
         {"21.02", "21.02", "21.02"}, {"7.01", "7.01", "7.00"}, "21.02", "R$ 21,02", "0.333"},
        {"sem separador de milhar", {"1500.00", "1000.00"}, {1, 1}, false, false, {"1500.00", "1000.00"}, {"750.00", "500.00"}, "1250.00", "R$ 1250,00", "0.500"},
        {"uma parte", {"12.34"}, {1}, true, false, {"12.34"}, {"12.34"}, "12.34", "R$ 12,34", "1.000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto itens = partes(c.precos, c.categorias);
        const Decimal p = compor(itens, c.maior, c.regra70);
        EXPECT_EQ(p, D(c.item));
        EXPECT_EQ(fracionado::TextoValorItem(p), QString::fromUtf8(c.rotulo));
        ASSERT_EQ(itens.size(), qsizetype(c.partes.size()));
        for (int k = 0; k < itens.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(itens[k].nro_item, k + 1);
            EXPECT_EQ(itens[k].valor_unit, D(c.unitarios[k]));
            EXPECT_EQ(itens[k].valor_fracionado, D(c.partes[k]));
            EXPECT_EQ(itens[k].valor_fracionado.escala(), 2);
            EXPECT_EQ(itens[k].quantidade, D(c.quantidade));
            EXPECT_EQ(itens[k].b_70pc_valor_unit, c.regra70 && c.unitarios[k] != std::string_view(c.precos[k]));
            EXPECT_EQ(itens[k].tamanho, QStringLiteral("G"));
            EXPECT_EQ(itens[k].tamanho_desc, QStringLiteral("Grande"));
        }
        // The stored parts always add up to the price shown.
        EXPECT_EQ(soma(itens), p);
    }
}

TEST(ItemFracionado, PartesSempreSomamOPreco)
{
    // Every combination of a few awkward prices, two to four parts, all rule settings.
    const char* precos[] = {"10.00", "0.99", "33.33", "12.35", "7.05", "99.99", "1.01"};
    const int n = int(std::size(precos));
    for (int partesN = 2; partesN <= 4; ++partesN) {
        for (int inicio = 0; inicio < n; ++inicio) {
            std::vector<const char*> lista;
            std::vector<int> categorias;
            for (int k = 0; k < partesN; ++k) {
                lista.push_back(precos[(inicio + k * 3) % n]);
                categorias.push_back(k % 2 == 0 ? 1 : 1 + (inicio % 2));
            }
            for (int regras = 0; regras < 4; ++regras) {
                auto itens = partes(lista, categorias);
                const Decimal p = compor(itens, regras & 1, regras & 2);
                SCOPED_TRACE(testing::Message() << partesN << " parts from " << inicio << " rules " << regras);
                EXPECT_EQ(soma(itens), p);
                for (const auto& i : itens)
                    EXPECT_GE(i.valor_fracionado, Decimal(0));
            }
        }
    }
}

TEST(ItemFracionado, SemPartes)
{
    QList<TItemFracionado> itens;
    const Decimal p = fracionado::Ratear(itens, true, false, QString(), QString());
    EXPECT_TRUE(p.ehZero());
    EXPECT_EQ(fracionado::TextoValorItem(p), QStringLiteral("R$ 0,00"));
    EXPECT_FALSE(fracionado::Aplicar70pc(itens, -1));
}

TEST(ItemFracionado, CategoriaDiferenteDaParteAtual)
{
    auto itens = partes({"1.00", "1.00", "1.00"}, {5, 5, 7});
    for (int atual = 0; atual < 3; ++atual)
        EXPECT_TRUE(fracionado::CategoriasDiferentes(itens, atual)) << atual;
    auto iguais = partes({"1.00", "1.00"}, {5, 5});
    EXPECT_FALSE(fracionado::CategoriasDiferentes(iguais, 0));
    EXPECT_FALSE(fracionado::CategoriasDiferentes(iguais, 1));
    EXPECT_FALSE(fracionado::CategoriasDiferentes(iguais, 2));
}

TEST(ItemFracionado, ParteRemovidaLevaSeuPreco)
{
    // By the largest part: removing the most expensive part must not leave its price on the others.
    auto itens = partes({"40.00", "30.00"}, {1, 1});
    EXPECT_EQ(compor(itens, true, false), D("40.00"));
    itens.removeAt(0);
    itens.append(partes({"20.00"}, {1}).first());
    EXPECT_EQ(compor(itens, true, false), D("30.00"));
    EXPECT_EQ(itens[0].valor_unit, D("30.00"));
    EXPECT_EQ(itens[1].valor_unit, D("30.00"));
    EXPECT_EQ(soma(itens), D("30.00"));
}

TEST(ItemFracionado, Regra70DesfeitaQuandoVoltaAUmaCategoria)
{
    // Three parts of two categories, then the only part of the other category is removed: the parts
    // priced by the rule for three parts go back to their own prices.
    auto itens = partes({"10.00", "20.00", "30.00"}, {1, 2, 1});
    EXPECT_EQ(compor(itens, false, true), D("42.00"));
    itens.removeAt(1);
    EXPECT_EQ(compor(itens, false, true), D("20.00"));
    for (const auto& i : itens) {
        EXPECT_EQ(i.valor_unit, i.valor_unit_ref);
        EXPECT_FALSE(i.b_70pc_valor_unit);
    }
    EXPECT_EQ(itens[0].valor_fracionado, D("5.00"));
    EXPECT_EQ(itens[1].valor_fracionado, D("15.00"));

    // Still of two categories after a removal: the rule is worked out again for the new number of parts.
    auto tres = partes({"10.00", "20.00", "30.00"}, {1, 2, 3});
    compor(tres, false, true);
    tres.removeAt(2);
    EXPECT_EQ(compor(tres, false, true), D("21.00"));
    EXPECT_EQ(tres[0].valor_unit, D("14.00"));
    EXPECT_EQ(tres[1].valor_unit, D("28.00"));
}

TEST(ItemFracionado, RegrasDeCadaTela)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    plat::DefinirPastaPrograma(pasta.path());
    ASSERT_TRUE(QDir(pasta.path()).mkpath(QStringLiteral("CONF")));
    const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    using fracionado::Origem;
    const struct {
        const char* chave;
        Origem origem;
        bool maior;  // true: the key turns on the larger-value rule, false: the 70 percent rule
    } chaves[] = {
        {"CKFACIONADOMAIORVALORBALCAO", Origem::Balcao, true},
        {"CKFACIONADOMAIORVALORMESA", Origem::Mesa, true},
        {"CKFACIONADOMAIORVALORCOMANDA", Origem::Comanda, true},
        {"CKFACIONADOMAIORVALORDELIVERY", Origem::Delivery, true},
        {"CKFRACIONADO70PCCATDIFFMESA", Origem::Mesa, false},
        {"CKFRACIONADO70PCCATDIFFCOMANDA", Origem::Comanda, false},
        {"CKFRACIONADO70PCCATDIFFDELIVERY", Origem::Delivery, false},
    };
    const Origem origens[] = {Origem::Balcao, Origem::Mesa, Origem::Comanda, Origem::Delivery};
    // No settings file yet: both rules off everywhere.
    for (Origem o : origens) {
        EXPECT_FALSE(fracionado::RegrasDaOrigem(o).b_item_maior_valor);
        EXPECT_FALSE(fracionado::RegrasDaOrigem(o).b_70pc_categoria_diferente);
    }
    // Each key alone turns on one rule of one screen.
    for (const auto& ligada : chaves) {
        SCOPED_TRACE(ligada.chave);
        for (const auto& c : chaves)
            GravarConfigLogico(QString::fromLatin1(c.chave), &c == &ligada, arquivo);
        for (Origem o : origens) {
            const auto r = fracionado::RegrasDaOrigem(o);
            EXPECT_EQ(r.b_item_maior_valor, o == ligada.origem && ligada.maior);
            EXPECT_EQ(r.b_70pc_categoria_diferente, o == ligada.origem && !ligada.maior);
        }
    }
    // The counter has no 70 percent key, whatever the others say.
    for (const auto& c : chaves)
        GravarConfigLogico(QString::fromLatin1(c.chave), true, arquivo);
    EXPECT_TRUE(fracionado::RegrasDaOrigem(Origem::Balcao).b_item_maior_valor);
    EXPECT_FALSE(fracionado::RegrasDaOrigem(Origem::Balcao).b_70pc_categoria_diferente);
    plat::DefinirPastaPrograma(QString());
}
