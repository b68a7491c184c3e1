// The manual stock movement's posting without a screen: two connections moving one item at once,
// entries and exits, lose nothing.
#include "FixtureCadastrosNucleo.h"
#include "MovimentoManual.h"
#include "Terminais.h"

namespace {

using testsupport::D;

class MovimentoEstoque : public TesteCadastrosSobre<TesteNucleo> {
protected:
    // The base SetUp runs first, as produto() needs what it prepares; product 1 is the one both
    // threads move.
    void SetUp() override
    {
        TesteCadastrosSobre<TesteNucleo>::SetUp();
        produto(1, QStringLiteral("CERV"), "3.00", "6.00");
    }
};

TEST_F(MovimentoEstoque, DuasConexoesMovendoUmItem)
{
    // Opens the stock at 10, the figure the final balance starts from.
    banco->executar(QStringLiteral("insert into setor_estoque_material values (1, 1, 1, 10)"));
    // Runs the lambda on two threads, each with its own connection c and its number n: 0 posts
    // entries, 1 posts exits.
    const int falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("mov_item"),
                                                [&](int n, plat::Conexao& c, testsupport::Largada& largada) {
                                                    estoque::TItemMovimento item;
                                                    item.TipoItem = estoque::kTipoProduto;
                                                    item.id_produto = 1;
                                                    item.id_setor = 1;
                                                    // The two quantities differ so that a lost posting
                                                    // shows which side lost it: a lost entry leaves the
                                                    // balance 3 short, a lost exit 4.5 over.
                                                    item.quantidade = n == 0 ? D("3") : D("4.5");
                                                    item.data = QDateTime(QDate(2026, 5, 4), QTime(0, 0));
                                                    // Holds each thread until both have their item
                                                    // ready, so the loops overlap; otherwise one could
                                                    // finish before the other began.
                                                    largada.arrive_and_wait();
                                                    for (int i = 0; i < 5; ++i)
                                                        estoque::PostarMovimentos(c, {item}, n == 0 ? QStringLiteral("E")
                                                                                                    : QStringLiteral("S"),
                                                                                  false, 1);
                                                });
    EXPECT_EQ(falhas, 0);
    // 10 + 5 × 3 − 5 × 4.5
    EXPECT_EQ(estoques(), QStringLiteral("1@1=2.500"));
    // Two threads of five single-item postings leave ten movement rows.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("10"));
}

}  // namespace
