// One closed 10-item sale after another issued as an ECF receipt on the tests' emulated Bematech
// printer, as the closing calls it: GerarECF.Emitir on a fresh object each time. For each database
// of the environment (its venda table filled to the size its name ends with, e.g.
// kestrunova_ecf_1000000) the median of each stage (the lock, the marks and the sale's loading; the
// printer's receipt; the write-back), and the larger databases' medians as ratios to the smallest
// one's in the same run: the sale's loading must not grow with the table (the per-item tax-estimate
// rate comes from the ibpt row through its unique index on ncm). The first sale of each database,
// which activates the printer's tables for the first time, is left out of the figures.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_BANCOS (databases
//   made from db/schema, smallest first).
//   bench_emissao_ecf [sales] [ceiling]
// With a ceiling it fails (exit status 1) when the largest database's median loading costs more than
// that many times the smallest one's.
#include <BancoBench.h>
#include <EmuladorBematech.h>
#include <PortasCOMIsoladas.h>

#include <GeradorECF.h>
#include <VOZaECFDrivers.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <PastaPrograma.h>
#include <Sql.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

void executar(plat::Conexao& c, const QString& sql)
{
    plat::Consulta q(&c);
    q.definirSQL(sql);
    q.executar();
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Medianas {
    double carga = 0, impressora = 0, gravacao = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vendas = argc > 1 ? std::max(5, atoi(argv[1])) : 30;
    const double teto = argc > 2 ? atof(argv[2]) : 0;
    AmbienteBench amb;
    if (!LerAmbienteBench(amb))
        return 2;
    RegistrarDriversECF();
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    ZerarProjeto();
    Projeto.iEmp = 1;
    Projeto.sInfoDevSistema1 = QStringLiteral("Kestrunova");
    const QString config = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigTexto(QStringLiteral("CBECFPORTA"), QStringLiteral("COM13"), config);
    GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfBematech), config);
    GravarConfigInteiro(QStringLiteral("edECFTimeOut"), 5, config);
    GravarConfigLogico(QStringLiteral("ckECFindiceFormaPagDuasCasas"), true, config);
    // A till's settings are long saved when it sells (a file younger than two seconds is read again
    // at every look).
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    ecfteste::PortasCOMIsoladas portas;
    std::vector<std::pair<QString, Medianas>> resultados;
    for (const QString& banco : amb.bancos) {
        const QRegularExpressionMatch tamanho = QRegularExpression(QStringLiteral("(\\d+)$")).match(banco);
        const int linhas = tamanho.hasMatch() ? tamanho.captured(1).toInt() : 1000;
        plat::Conexao* c = ConexaoBench(amb, banco);
        if (!c)
            return 2;
        plat::Conexao::definirPrincipal(c);
        // The sales issued come after the table's old rows, closed and issued long ago.
        executar(*c, QStringLiteral(
                         "insert into empresas (emp_001, emp_002, crt_codigo, aliqfednacionalpadrao, aliqestadualpadrao, sit_001)"
                         " values (1, 'EMPRESA TESTE LTDA', 3, 10, 5, 4);"
                         "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
                         "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, codigo_ecf) values (1, 1, 'DINHEIRO', 1, 1);"
                         "insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal)"
                         " select lpad(g::text, 8, '0'), 13.45, 18, 0 from generate_series(1, 10000) g;"
                         "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cst_consumidor, cso_codigo, icms, sit_001)"
                         " select 1, g, 'PRODUTO ' || g, 1, lpad((g * 7)::text, 8, '0'), 0, 102, 18, 4 from generate_series(1, 10) g;"
                         "insert into venda (emp_001, ven_001, sit_001, ven_009, numero_cupom, tipofiscal)"
                         " select 1, g, 2, 25.00, g, 'ECF' from generate_series(1, %1) g;"
                         "insert into venda (emp_001, ven_001, sit_001, ven_009) select 1, %1 + g, 1, 25.00 from generate_series(1, %2) g;"
                         "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                         " select 1, %1 + v, i, i, 1, 2.50, 2.50, 4 from generate_series(1, %2) v, generate_series(1, 10) i;"
                         "insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, sit_001)"
                         " select 1, g, %1 + g, 0, 0, 1 from generate_series(1, %2) g;"
                         "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
                         " select 1, g, 1, 25.00, 1 from generate_series(1, %2) g;"
                         "analyze venda; analyze vendaitem; analyze encerravenda; analyze encerravendaitem; analyze ibpt;")
                         .arg(linhas)
                         .arg(vendas));

        const QString estado = pasta.filePath(QStringLiteral("bematech-%1.estado").arg(banco));
        {
            ecfteste::EstadoFiscalEmulado e;
            e.aliquotas[1] = {plat::Decimal(18), false};
            e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
            e.gravar(estado);
        }
        ecfteste::EmuladorBematech emu(13, ecfteste::EmuladorBematech::Protocolo::MFD, estado);
        std::vector<double> carga, impressora, gravacao;
        for (int v = 1; v <= vendas; ++v) {
            try {
                GerarECF g(c);
                if (!g.Emitir(linhas + v, 1) || !g.mensagem.isEmpty()) {
                    std::fprintf(stderr, "%s, venda %d: %s\n", qPrintable(banco), v, qPrintable(g.mensagem));
                    return 1;
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s, venda %d: %s\n", qPrintable(banco), v, e.what());
                return 1;
            }
            if (v == 1)
                continue;
            carga.push_back(TemposECF().carga);
            impressora.push_back(TemposECF().impressora);
            gravacao.push_back(TemposECF().gravacao);
        }
        resultados.push_back({banco, {Mediana(carga), Mediana(impressora), Mediana(gravacao)}});
    }

    std::printf("\nGerarECF.Emitir of a 10-item sale on the emulated Bematech printer, %d sales a database (the first left out)\n",
                vendas);
    std::printf("%-34s %12s %12s %12s   %s\n", "database", "loading ms", "printer ms", "write ms", "ratios to the first");
    const Medianas& base = resultados.front().second;
    auto razao = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    for (const auto& [banco, m] : resultados)
        std::printf("%-34s %12.3f %12.3f %12.3f   %.2f %.2f %.2f\n", qPrintable(banco), m.carga, m.impressora, m.gravacao,
                    razao(m.carga, base.carga), razao(m.impressora, base.impressora), razao(m.gravacao, base.gravacao));
    const double pior = razao(resultados.back().second.carga, base.carga);
    plat::Conexao::definirPrincipal(nullptr);
    FecharConexoesBench();
    if (teto > 0 && pior > teto) {
        std::printf("FAIL: the sale's loading on the largest database costs %.2fx the smallest one's, more than %gx.\n", pior,
                    teto);
        return 1;
    }
    return 0;
}
