// The supplier XML import's writes for a note of 50 and of 500 lines, every line new to the
// catalogue: the register import (unit, product and supplier code per line, each line matched again
// after it was created), the invoice written and posted into stock and payables. The rows made are
// taken away outside the measured time, so every iteration meets the same catalogue; "idas" counts
// the round trips of one import. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "ImportacaoNFeEntrada.h"
#include "Projeto.h"

#include <Sql.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

AmbienteBench g_ambiente;

nfentrada::TImportacaoNFeEntrada Nota(int linhas, int numero)
{
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.carregada = true;
    auto& n = imp.cdsNotaEntrada;
    n.numero = numero;
    n.serie = 1;
    n.data_emissao = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    n.fornecedor_cnpj = QStringLiteral("12345678000190");
    n.cfop = QStringLiteral("5102");
    n.valor_total = plat::Decimal(20 * linhas);
    for (int i = 1; i <= linhas; ++i) {
        nfentrada::TItemImportado l;
        l.item = i;
        l.codigo = QStringLiteral("N%1-%2").arg(numero).arg(i);
        l.descricao = QStringLiteral("ITEM %1").arg(i);
        l.unidade = QStringLiteral("UN");
        l.cfop = QStringLiteral("5102");
        l.quantidade = plat::Decimal(2);
        l.valor_unitario = plat::Decimal(10);
        l.valor_total = plat::Decimal(20);
        l.valor_venda = plat::Decimal(10);
        imp.cdsNotaEntradaItem << l;
    }
    for (int k = 1; k <= 3; ++k)
        imp.cdsDuplicata << nfentrada::TDuplicataImportada{QString::number(k), QDate(2027, k, 10), plat::Decimal(10)};
    imp.VerificaFornecedorTransportador();
    return imp;
}

void limpar(plat::Conexao& c)
{
    plat::Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "delete from materiais_fornecedor; delete from movimentoestoque; delete from setor_estoque_material; "
        "delete from cpagar; delete from nota_entrada_duplicata; delete from nota_entrada_item; "
        "delete from nota_entrada_doc_referenciado; delete from nota_entrada; delete from materiais where mat_001 > 1000"));
    q.executar();
}

void importar(benchmark::State& state, const QString& banco, int linhas)
{
    try {
        plat::Conexao::definirPrincipal(ConexaoBench(g_ambiente, banco));
        Projeto.iEmp = g_ambiente.empresa;
        Projeto.iUsuario = 1;
        plat::Conexao& c = *plat::Conexao::principal();
        limpar(c);
        int numero = 0;
        long long idas = 0;
        for (auto _ : state) {
            state.PauseTiming();
            nfentrada::TImportacaoNFeEntrada imp = Nota(linhas, ++numero);
            const long long antes = c.idasEVoltas();
            state.ResumeTiming();
            imp.ImportaProdutos();
            imp.GravarNota();
            state.PauseTiming();
            idas = c.idasEVoltas() - antes;
            limpar(c);
            state.ResumeTiming();
        }
        state.counters["linhas"] = linhas;
        // The round trips of one import, register import and posting included.
        state.counters["idas"] = double(idas);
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
        for (int linhas : {50, 500})
            benchmark::RegisterBenchmark(QStringLiteral("ImportacaoNFe/%1/%2").arg(linhas).arg(banco).toStdString().c_str(),
                                         [banco, linhas](benchmark::State& s) { importar(s, banco, linhas); })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
