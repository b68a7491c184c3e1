// The product register's save without a screen: two terminals saving a new product at once each get
// an id and code of their own, and the same code on both is saved once, the other told which product
// holds it.
#include "CadastroProduto.h"
#include "FixtureCadastrosNucleo.h"
#include "Terminais.h"

#include <QStringList>

#include <atomic>
#include <mutex>

namespace {

using DetalheProduto = TesteCadastrosSobre<TesteNucleo>;

// A new product on its own connection, as a second terminal's register builds it.
void novoProduto(plat::Conexao& c, plat::RegistroEditavel& p, const QString& codigo = {})
{
    p.novo();
    produto::ValoresNovoProduto(c, p);
    if (!codigo.isEmpty())
        p.definir(QStringLiteral("mat_004"), codigo);
    p.definir(QStringLiteral("mat_003"), QStringLiteral("PRODUTO"));
    p.definir(QStringLiteral("cat_001"), 1);
    p.definir(QStringLiteral("uni_001"), 1);
    p.definir(QStringLiteral("id_setor"), 1);
}

TEST_F(DetalheProduto, DuasEstacoesGravandoAoMesmoTempo)
{
    produto(3, QStringLiteral("3"));
    // Both propose id 4; each gets an id of its own and the code that follows it.
    std::mutex m;
    QStringList ids;
    int falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("produto_novo"),
                                          [&](int, plat::Conexao& c, testsupport::Largada& largada) {
                                              plat::RegistroEditavel p(QStringLiteral("materiais"),
                                                                       {QStringLiteral("mat_001"), QStringLiteral("emp_001")}, &c);
                                              novoProduto(c, p);
                                              const int proposto = plat::VariantInteiro(p.valor(QStringLiteral("mat_001")));
                                              largada.arrive_and_wait();
                                              const int id = produto::GravarProduto(c, p, nullptr, proposto);
                                              std::lock_guard<std::mutex> g(m);
                                              ids << QString::number(id);
                                          });
    EXPECT_EQ(falhas, 0);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(mat_001 || '=' || mat_004, ',' order by mat_001) from materiais")),
              QStringLiteral("3=3,4=4,5=5"));

    // The same code on both: one saves, the other is told which product holds it and writes nothing.
    std::atomic<int> repetidos = 0;
    QString mensagem;
    falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("produto_codigo"),
                                      [&](int, plat::Conexao& c, testsupport::Largada& largada) {
                                          plat::RegistroEditavel p(QStringLiteral("materiais"),
                                                                   {QStringLiteral("mat_001"), QStringLiteral("emp_001")}, &c);
                                          novoProduto(c, p, QStringLiteral("COD-X"));
                                          largada.arrive_and_wait();
                                          try {
                                              produto::GravarProduto(c, p, nullptr, 0);
                                          } catch (const produto::ECodigoRepetido& e) {
                                              ++repetidos;
                                              std::lock_guard<std::mutex> g(m);
                                              mensagem = produto::MensagemCodigoRepetido(e.outro);
                                              EXPECT_EQ(p.estado(), plat::RegistroEditavel::Estado::Inserindo);
                                              EXPECT_EQ(plat::VariantTexto(p.valor(QStringLiteral("mat_004"))),
                                                        QStringLiteral("COD-X"));
                                          }
                                      });
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(repetidos.load(), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from materiais where mat_004 = 'COD-X'")), QStringLiteral("1"));
    EXPECT_EQ(mensagem, QStringLiteral("Este código já foi cadastrado para o produto: \r\n%1 - PRODUTO")
                            .arg(valor(QStringLiteral("select mat_001 from materiais where mat_004 = 'COD-X'"))));
}

}  // namespace
