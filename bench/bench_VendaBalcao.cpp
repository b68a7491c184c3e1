// One item entered at the counter, as the screen does it: the product looked up by its code or by its
// barcode, the line inserted under the sale-row lock and the sale total written, on a sale of 50
// lines, against every database named in the environment (catalogues of different sizes). The line
// is taken away again outside the measured time, so every iteration meets the same 50 lines.
// The environment is BancoBench.h's; KESTRUNOVA_BENCH_CODIGO and KESTRUNOVA_BENCH_GTIN name the
// product (defaults "500" and "7890000000500").
#include "BancoBench.h"
#include "BuscaProduto.h"
#include "Projeto.h"
#include "VendaBalcao.h"

#include <Sql.h>

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

namespace {

AmbienteBench g_ambiente;

void lancar(benchmark::State& state, const QString& banco, const QString& codigo)
{
    int linhas = 0;
    try {
        plat::Conexao* c = ConexaoBench(g_ambiente, banco);
        plat::Conexao::definirPrincipal(c);
        Projeto.iEmp = g_ambiente.empresa;
        constexpr int venda = 1;
        for (auto _ : state) {
            const auto p = buscaproduto::BuscarProduto(codigo, Projeto.iEmp, venda);
            if (!p || !p->valor_unit) {
                state.SkipWithError("product not found");
                return;
            }
            balcao::TItem item;
            item.id_material = p->id_material;
            item.quantidade = p->quantidade;
            item.valor_unit = *p->valor_unit;
            item.valor_total = p->valor_total();
            item.cod_impressora = p->cod_impressora;
            item.id_categoria = p->id_categoria;
            int nro = 0;
            if (balcao::InsereVendaItem(Projeto.iEmp, venda, item, &nro) != balcao::TResultado::Gravado) {
                state.SkipWithError("the sale is not open");
                return;
            }
            state.PauseTiming();
            plat::Consulta d(c);
            d.definirSQL(QStringLiteral("delete from vendaitem where emp_001=:emp and ven_001=:venda and ite_001=:nro"));
            d.parametro(QStringLiteral("emp"), Projeto.iEmp);
            d.parametro(QStringLiteral("venda"), venda);
            d.parametro(QStringLiteral("nro"), nro);
            d.executar();
            plat::Consulta n(c);
            n.definirSQL(QStringLiteral("select count(*) from vendaitem where emp_001=:emp and ven_001=:venda"));
            n.parametro(QStringLiteral("emp"), Projeto.iEmp);
            n.parametro(QStringLiteral("venda"), venda);
            n.abrir();
            linhas = plat::VariantInteiro(n.valor(0)) + 1;
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["linhas"] = linhas;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!LerAmbienteBench(g_ambiente))
        return 2;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString codigo = env.value(QStringLiteral("KESTRUNOVA_BENCH_CODIGO"), QStringLiteral("500"));
    const QString gtin = env.value(QStringLiteral("KESTRUNOVA_BENCH_GTIN"), QStringLiteral("7890000000500"));
    for (const QString& banco : std::as_const(g_ambiente.bancos))
        for (const auto& [forma, texto] : {std::pair{QStringLiteral("codigo"), codigo}, std::pair{QStringLiteral("gtin"), gtin}}) {
            const QString nome = QStringLiteral("VendaBalcao/%1/%2").arg(forma, banco);
            benchmark::RegisterBenchmark(nome.toStdString().c_str(),
                                         [banco, texto = texto](benchmark::State& s) { lancar(s, banco, texto); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
