// The tables' ranges without a screen: two terminals saving overlapping ranges at once, each range
// one terminal's whole or refused; and a table's name from the range's name and its number.
#include "CadastroMesas.h"
#include "FixtureNucleo.h"
#include "Terminais.h"

#include <atomic>

namespace {

using testsupport::EmTerminais;
using testsupport::Largada;

class Mesas : public TesteNucleo {
protected:
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
    }

    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
};

TEST_F(Mesas, DuasFaixasSobrepostasAoMesmoTempo)
{
    constexpr int rodadas = 8;
    // Both terminals run the lambda at the same time, so the counters they share are atomic.
    std::atomic<int> gravadas{0}, recusadas{0};
    const int erros = EmTerminais(*banco, 2, QStringLiteral("terminal_mesas"), [&](int n, plat::Conexao& c, Largada& largada) {
        for (int r = 0; r < rodadas; ++r) {
            // Both wait here in every round, so that their attempts start together and really
            // compete.
            largada.arrive_and_wait();
            const int base = r * 100;
            // In round 0 terminal 0 asks for tables 1 to 30 and terminal 1 for 6 to 35, so 6 to 30
            // collide. Steps of 100 keep the rounds apart.
            TFaixaMesas faixa{QStringLiteral("T%1").arg(n), base + 1 + n * 5, base + 30 + n * 5, 0};
            const TResultadoFaixaMesas res = CadastrarFaixaMesas(c, 1, n + 1, faixa);
            (res == TResultadoFaixaMesas::Gravada ? gravadas : recusadas)++;
            EXPECT_TRUE(res == TResultadoFaixaMesas::Gravada || res == TResultadoFaixaMesas::NumeroJaExiste);
        }
    });
    ASSERT_EQ(erros, 0);
    EXPECT_EQ(gravadas.load(), rodadas);
    EXPECT_EQ(recusadas.load(), rodadas);
    // Eight saved ranges of 30 make 240 tables. Ids running from 1 to 240 without a gap show that
    // a refused range uses none up.
    EXPECT_EQ(v(QStringLiteral("select count(*) || '|' || count(distinct mes_003) || '|' || count(distinct mes_001) "
                               "|| '|' || min(mes_001) || '|' || max(mes_001) from mesa where emp_001 = 1")),
              "240|240|240|1|240");
    // Each round's range is one terminal's, whole.
    EXPECT_EQ(v(QStringLiteral("select count(*) from (select mes_003 / 100 from mesa where emp_001 = 1 "
                               "group by 1 having count(distinct split_part(mes_002, ' ', 1)) = 1 and count(*) = 30) x")),
              "8");
}

TEST(NomeMesa, NomeBrancoENumero)
{
    EXPECT_EQ(NomeMesa(QStringLiteral("MESA"), 12), QStringLiteral("MESA 12"));
    // A blank name leaves the number alone, with no space before it.
    EXPECT_EQ(NomeMesa(QStringLiteral("  "), 3), QStringLiteral("3"));
    EXPECT_EQ(NomeMesa(QStringLiteral(" VIP "), 1), QStringLiteral("VIP 1"));
}

}  // namespace
