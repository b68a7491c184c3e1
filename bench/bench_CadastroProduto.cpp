// The product register's writes against every database named in the environment (catalogues of
// different sizes): a new product saved as the register saves it (the checks, the key drawn under the
// key lock, the insert), and an ingredient's cost change reaching the products made of it
// (AtualizarCustoComposicaoProdutos). The new product is taken away again outside the measured time,
// so every iteration meets the same catalogue. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "CadastroProduto.h"
#include "Estoque.h"
#include "Projeto.h"

#include <Decimal.h>
#include <Sql.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Filled once by main before any benchmark is registered, then read by conectar at the start of
// each run, so the benchmark functions need only the database name.
AmbienteBench g_ambiente;

// Installs the database's connection as the principal one and sets the company and user globals;
// both benchmarks call it first, because they take their connection from principal() and their
// company from Projeto.iEmp.
void conectar(const QString& banco)
{
    plat::Conexao::definirPrincipal(ConexaoBench(g_ambiente, banco));
    Projeto.iEmp = g_ambiente.empresa;
    Projeto.iUsuario = 1;
}

// Each pass builds a fresh record, fills it, checks it, saves it and deletes it. An exception
// marks only this benchmark as skipped, so those of the other databases still run.
void novoProduto(benchmark::State& state, const QString& banco)
{
    try {
        conectar(banco);
        plat::Conexao& c = *plat::Conexao::principal();
        for (auto _ : state) {
            plat::RegistroEditavel p(QStringLiteral("materiais"), {QStringLiteral("mat_001"), QStringLiteral("emp_001")}, &c);
            p.novo();
            produto::ValoresNovoProduto(c, p);
            p.definir(QStringLiteral("mat_003"), QStringLiteral("PRODUTO NOVO"));
            p.definir(QStringLiteral("cat_001"), 1);
            p.definir(QStringLiteral("uni_001"), 1);
            p.definir(QStringLiteral("id_setor"), 1);
            p.definir(QStringLiteral("mat_008"), QVariant::fromValue(plat::Decimal(10)));
            // Either check returning true ends the run before anything is saved, so there is no
            // row to delete. SkipWithError does not leave the loop by itself, hence the return.
            if (produto::ProdutoComCodigo(c, plat::VariantTexto(p.valor(QStringLiteral("mat_004"))), 0)
                || produto::VerificarProduto(c, p)) {
                state.SkipWithError("a check refused the product");
                return;
            }
            const int id = produto::GravarProduto(c, p, nullptr,
                                                  plat::VariantInteiro(p.valor(QStringLiteral("mat_001"))));
            // The delete uses the key GravarProduto returned and runs with the clock stopped.
            state.PauseTiming();
            plat::Consulta d(&c);
            d.definirSQL(QStringLiteral("delete from materiais where emp_001 = :emp and mat_001 = :id"));
            d.parametro(QStringLiteral("emp"), Projeto.iEmp);
            d.parametro(QStringLiteral("id"), id);
            d.executar();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The cost update, its spread to the products and the commit are all timed as one transaction.
void custoIngrediente(benchmark::State& state, const QString& banco)
{
    try {
        conectar(banco);
        plat::Conexao& c = *plat::Conexao::principal();
        int i = 0;
        for (auto _ : state) {
            plat::Transacao t(&c);
            plat::Consulta u(&c);
            u.definirSQL(QStringLiteral("update composicao set valor_custo = :custo where id_empresa = :emp and "
                                        "id_composicao = 1"));
            // The cost alternates 3, 2, 3, 2 as i goes 1, 2, 3, 4, so consecutive passes never
            // write the same value.
            u.parametro(QStringLiteral("custo"), QVariant::fromValue(plat::Decimal(2 + (++i % 2))));
            u.parametro(QStringLiteral("emp"), Projeto.iEmp);
            u.executar();
            // Runs on the same connection, so it sees the cost just updated before the commit.
            AtualizarCustoComposicaoProdutos(1, &c);
            t.confirmar();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!LerAmbienteBench(g_ambiente))
        return 2;
    for (const QString& banco : std::as_const(g_ambiente.bancos)) {
        // The lambda holds its own copy of banco because it runs after this loop has ended. Real
        // time is used since the waiting is mostly on the database, not this process's CPU.
        benchmark::RegisterBenchmark(QStringLiteral("CadastroProduto/novo/%1").arg(banco).toStdString().c_str(),
                                     [banco](benchmark::State& s) { novoProduto(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(QStringLiteral("CadastroProduto/ingrediente/%1").arg(banco).toStdString().c_str(),
                                     [banco](benchmark::State& s) { custoIngrediente(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed only after the last benchmark, and while the application object still exists.
    FecharConexoesBench();
    return 0;
}
