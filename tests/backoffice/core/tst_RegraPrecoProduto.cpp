// The product's price rule on a record of its own: price from cost and margin, margin from price,
// the composition cost, the instalment price, the default size's price and the guard that keeps the
// rule's own writes from running it again.
#include "RegraPrecoProduto.h"

#include <DecimalTeste.h>

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using plat::Decimal;
using testsupport::D;

// A record of price columns whose writes are told back to the rule, as the register's fields do.
struct RegistroPrecos {
    QHash<QString, Decimal> valores;
    QString tamanho = QStringLiteral("M");
    Decimal composicao;
    bool editando = true;
    QStringList escritas;
    int leiturasComposicao = 0;
    TRegraPrecoProduto regra;

    RegistroPrecos()
    {
        regra.ler = [this](const QString& c) { return valores.value(c); };
        regra.lerTexto = [this](const QString&) { return tamanho; };
        regra.escrever = [this](const QString& c, const Decimal& v) {
            valores[c] = v;
            escritas << c;
            regra.CampoAlterado(c);
        };
        regra.custoComposicao = [this] {
            ++leiturasComposicao;
            return composicao;
        };
        regra.editando = [this] { return editando; };
    }
    // The user types a value.
    void digitar(const char* coluna, const char* valor)
    {
        const QString c = QString::fromLatin1(coluna);
        valores[c] = D(valor);
        regra.CampoAlterado(c);
    }
    Decimal operator[](const char* coluna) const { return valores.value(QString::fromLatin1(coluna)); }
};

struct Caso {
    const char* descricao;
    const char* custo;
    const char* composicao;  // mat_006 already in the record
    const char* margem;
    const char* preco;
    const char* digitado;  // the column typed last
    const char* valorDigitado;
    const char* precoEsperado;
    const char* margemEsperada;
};

TEST(RegraPrecoProduto, PrecoEMargemPorTabela)
{
    const Caso casos[] = {
        {"cost and margin give the price", "10.00", "0", "0", "0", "mat_018", "50", "15.00", "50"},
        {"typing the cost with the margin set", "0", "0", "50", "0", "mat_012", "10.00", "15.00", "50"},
        {"the composition cost counts in the price", "10.00", "2.00", "0", "0", "mat_018", "50", "18.00", "50"},
        {"cost 0 leaves the price", "0", "0", "0", "9.99", "mat_018", "50", "9.99", "50"},
        {"margin 0 leaves the price", "0", "0", "0", "9.99", "mat_012", "10.00", "9.99", "0"},
        {"the price gives the margin", "10.00", "0", "50", "15.00", "mat_008", "12.00", "12.00", "20"},
        {"cost plus composition cost 0 leaves the margin", "0", "0", "35", "0", "mat_008", "12.00", "12.00", "35"},
        {"a price below the cost gives a negative margin", "8.00", "2.00", "10", "0", "mat_008", "5.00", "5.00", "-50"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        RegistroPrecos r;
        r.valores[QStringLiteral("mat_012")] = D(c.custo);
        r.valores[QStringLiteral("mat_006")] = D(c.composicao);
        r.valores[QStringLiteral("mat_018")] = D(c.margem);
        r.valores[QStringLiteral("mat_008")] = D(c.preco);
        r.digitar(c.digitado, c.valorDigitado);
        EXPECT_EQ(r["mat_008"], D(c.precoEsperado));
        EXPECT_EQ(r["mat_018"], D(c.margemEsperada));
        EXPECT_FALSE(r.regra.bDescCalculado);
        EXPECT_FALSE(r.escritas.contains(QStringLiteral("valor_tabela2")));
    }

    // The worked example: 10.00 at 50% is 15.00; typing 12.00 then gives 20%.
    RegistroPrecos r;
    r.digitar("mat_012", "10.00");
    r.digitar("mat_018", "50");
    EXPECT_EQ(r["mat_008"], D("15.00"));
    r.digitar("mat_008", "12.00");
    EXPECT_EQ(r["mat_018"], D("20"));
    EXPECT_EQ(r["mat_008"], D("12.00"));
}

TEST(RegraPrecoProduto, PrecoAPrazoSoComAMargemDaEmpresa)
{
    RegistroPrecos r;
    r.regra.b_calcula_margem_preco_prazo = true;
    r.regra.d_calculo_margem_prazo = D("10");
    r.digitar("mat_008", "20.00");
    EXPECT_EQ(r["valor_tabela2"], D("22.00"));
    r.digitar("mat_012", "10.00");  // cost alone, margin 0: the price stays, the instalment price follows it
    EXPECT_EQ(r["valor_tabela2"], D("22.00"));
    r.digitar("mat_018", "50");
    EXPECT_EQ(r["mat_008"], D("15.00"));
    EXPECT_EQ(r["valor_tabela2"], D("16.50"));

    // Switched off, the instalment price is never written.
    RegistroPrecos s;
    s.valores[QStringLiteral("valor_tabela2")] = D("7.77");
    s.regra.d_calculo_margem_prazo = D("10");
    s.digitar("mat_008", "20.00");
    s.digitar("mat_012", "10.00");
    s.digitar("mat_018", "50");
    s.regra.CalculaMargem(QStringLiteral("C"));
    EXPECT_EQ(s["valor_tabela2"], D("7.77"));
    EXPECT_FALSE(s.escritas.contains(QStringLiteral("valor_tabela2")));
}

TEST(RegraPrecoProduto, TamanhoPadraoRecebeOPreco)
{
    const char* const tamanhos[][2] = {{"P", "valor_tam_p"}, {"M", "valor_tam_m"},   {"G", "valor_tam_g"},
                                       {"GG", "valor_tam_gg"}, {"E", "valor_tam_extra"}, {"X", ""}};
    for (const auto& t : tamanhos) {
        SCOPED_TRACE(t[0]);
        RegistroPrecos r;
        r.tamanho = QString::fromLatin1(t[0]);
        r.digitar("mat_008", "9.90");
        QStringList precosTamanho;
        for (const QString& c : std::as_const(r.escritas))
            if (c.startsWith(QLatin1String("valor_tam_")))
                precosTamanho << c;
        EXPECT_EQ(precosTamanho, *t[1] ? QStringList{QString::fromLatin1(t[1])} : QStringList{});
        if (*t[1]) {
            EXPECT_EQ(r[t[1]], D("9.90"));
        }
    }
    // A price the rule computed goes to the default size as well.
    RegistroPrecos r;
    r.tamanho = QStringLiteral("GG");
    r.digitar("mat_012", "10.00");
    r.digitar("mat_018", "50");
    EXPECT_EQ(r["valor_tam_gg"], D("15.00"));
    EXPECT_EQ(r.escritas, (QStringList{QStringLiteral("mat_008"), QStringLiteral("valor_tam_gg")}));
}

TEST(RegraPrecoProduto, AsEscritasDaRegraNaoARodamDeNovo)
{
    // "P" writes the price, whose change would run "V" and write the margin: the guard stops it, so
    // one typed margin writes the price once and the margin never.
    RegistroPrecos r;
    r.valores[QStringLiteral("mat_012")] = D("3.00");
    r.digitar("mat_018", "33.33");
    EXPECT_EQ(r.escritas, (QStringList{QStringLiteral("mat_008"), QStringLiteral("valor_tam_m")}));
    EXPECT_EQ(r["mat_018"], D("33.33"));  // as typed, not recomputed from the price
    EXPECT_EQ(r["mat_008"], D("3.9999"));

    // "V" writes the margin, whose change would run "P": the price typed stays as typed.
    r.escritas.clear();
    r.digitar("mat_008", "4.00");
    EXPECT_EQ(r.escritas, (QStringList{QStringLiteral("mat_018"), QStringLiteral("valor_tam_m")}));
    EXPECT_EQ(r["mat_008"], D("4.00"));

    // "C": the composition cost once, then "P" once.
    r.escritas.clear();
    r.composicao = D("1.00");
    r.regra.CalculaMargem(QStringLiteral("c"));
    EXPECT_EQ(r.leiturasComposicao, 1);
    EXPECT_EQ(r["mat_006"], D("1.00"));
    EXPECT_EQ(r.escritas, (QStringList{QStringLiteral("mat_006"), QStringLiteral("mat_008"), QStringLiteral("valor_tam_m")}));
    EXPECT_EQ(r["mat_008"], D("4.00") + D("4.00") * r["mat_018"].dividido(D("100"), 18));
    EXPECT_FALSE(r.regra.bDescCalculado);

    // Browsing, nothing runs.
    r.editando = false;
    r.escritas.clear();
    r.digitar("mat_018", "80");
    r.regra.CalculaMargem(QStringLiteral("C"));
    EXPECT_TRUE(r.escritas.isEmpty());
}

}  // namespace
