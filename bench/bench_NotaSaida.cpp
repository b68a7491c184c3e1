// A line added to an outgoing note of 10 lines and to one of 500, as the editors add it: the line
// saved with its number drawn under the key lock, the freight and insurance shared again and the
// header's totals (AtualizarTotaisNota), and the note's lines renumbered (ReordenarItens). The line
// is taken away again outside the measured time, so every iteration meets the same note. The
// environment is BancoBench.h's; the notes are those of preencher_notas_saida.sql.
#include "BancoBench.h"
#include "Projeto.h"
#include "RegrasNotaSaida.h"
#include "RotinasBanco.h"

#include <Decimal.h>
#include <Sql.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

AmbienteBench g_ambiente;

void adicionarLinha(benchmark::State& state, const QString& banco, int linhas)
{
    try {
        plat::Conexao::definirPrincipal(ConexaoBench(g_ambiente, banco));
        Projeto.iEmp = g_ambiente.empresa;
        Projeto.iUsuario = 1;
        int nota = 0;
        RetornaValorSQLInteiro(nota, QStringLiteral("select id_nota_saida from nota_saida where id_empresa = :emp and "
                                                    "numero = :numero"),
                               {}, false, {Projeto.iEmp, linhas});
        if (nota <= 0) {
            state.SkipWithError("the note is not in the database");
            return;
        }
        const plat::Decimal frete(37), seguro(11);
        for (auto _ : state) {
            const int item = InserirComProximoCodigo(
                QStringLiteral("nota_saida_item"), QStringLiteral("item"), Projeto.iEmp, QStringLiteral("id_empresa"),
                [&](int chave) {
                    ExecutarSQLParametros(
                        QStringLiteral(
                            "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn, "
                            "cst_pis, cst_cofins, ncm, unidade, quantidade, valor_unitario, valor_total, valor_base_icms, "
                            "icms_aliq, valor_icms, peso_unitario_bruto, id_situacao) values (:nota, :emp, :item, 1, 0, "
                            "101, 1, 1, '22021000', 'UN', 2, 5, 10, 10, 18, 1.80, 0.35, 4)"),
                        QVariantList{nota, Projeto.iEmp, chave});
                },
                QStringLiteral("id_nota_saida = :nota_filtro"), {{QStringLiteral("nota_filtro"), nota}});
            notasaida::AtualizarTotaisNota(nota, Projeto.iEmp, frete, seguro);
            notasaida::ReordenarItens(QStringLiteral("nota_saida_item"), nota, Projeto.iEmp);
            state.PauseTiming();
            ExecutarSQLParametros(QStringLiteral("delete from nota_saida_item where id_nota_saida = :nota and "
                                                 "id_empresa = :emp and item = :item"),
                                  QVariantList{nota, Projeto.iEmp, item});
            state.ResumeTiming();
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
    for (const QString& banco : std::as_const(g_ambiente.bancos))
        for (int linhas : {10, 500})
            benchmark::RegisterBenchmark(QStringLiteral("NotaSaida/linha/%1/%2").arg(linhas).arg(banco).toStdString().c_str(),
                                         [banco, linhas](benchmark::State& s) { adicionarLinha(s, banco, linhas); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
