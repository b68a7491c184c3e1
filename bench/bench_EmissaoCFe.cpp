// One closed 10-item sale after another made a CF-e on the tests' fake SAT device (loaded through the
// real library binding), as the closing calls it: GerarCFe.Autorizar, its receipt written as a PDF
// by the report engine. For each stage (loading the sale, building the request, the exchange with
// the device, the write-back transaction and printing the receipt) the median and the 95th
// percentile over the sales, the device's own time (inside its library's calls) apart, beside one bare
// RSA-2048 signature with the company key of the tests, timed three times before each sale (and,
// reported, 200 times in a row after them). The first sale,
// which loads the device library and lays out the first receipt, is left out of the figures.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_BANCOS (one
//   database made from db/schema).
//   bench_emissao_cfe [sales] [ceiling]
// With a ceiling it fails (exit status 1) when the median Autorizar without the device's time costs
// more than that many bare signatures.
#include <AssinaturaRSA.h>
#include <BancoBench.h>
#include <SATFalso.h>
#include <ServidorHttpsTeste.h>

#include <ConfigSAT.h>
#include <GerarCFe.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <RelatorioPdf.h>
#include <Relogio.h>
#include <Sql.h>

#include <QElapsedTimer>
#include <QGuiApplication>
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

// The till's printer is a PDF file.
struct ImpressoraPDF : plat::IImpressaoRelatorio {
    QString arquivo;
    void imprimir(const plat::TRelatorio& r, const QString&, int) override { plat::SalvarRelatorioPdf(r, arquivo); }
    bool visualizar(const plat::TRelatorio&, const QString&, int) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int vendas = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const double teto = argc > 2 ? atof(argv[2]) : 0;
    AmbienteBench amb;
    if (!LerAmbienteBench(amb))
        return 2;
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    ZerarProjeto();
    Projeto.iEmp = 1;
    plat::Conexao* c = ConexaoBench(amb, amb.bancos.first());
    if (!c)
        return 2;
    plat::Conexao::definirPrincipal(c);
    plat::RelogioManual relogio(QDateTime(QDate(2026, 3, 17), QTime(14, 31, 0)));
    plat::DefinirRelogio(&relogio);
    ImpressoraPDF impressora;
    impressora.arquivo = pasta.filePath(QStringLiteral("extrato.pdf"));
    plat::DefinirImpressaoRelatorio(&impressora);

    satfalso::TSATFalso dispositivo;
    const QString config = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 0, config);
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0.08"), config);
    GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"), config);
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(satfalso::CaminhoBiblioteca()), config);
    GravarConfigTexto(QStringLiteral("EDASSSWH"), QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"), config);
    GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"), config);
    IniciarConfiguracaoSAT();

    const QString semente = QString::fromUtf8(
        "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, crt_codigo, aliqfednacionalpadrao,"
        " aliqestadualpadrao, sit_001) values (1, 'EMPRESA TESTE LTDA', 'BAR DO TESTE', '11222333000181', '111222333444',"
        " '12345', 1, 13.45, 18, 4);"
        "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
        "insert into formapgto (emp_001, for_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
        "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cso_codigo, icms,"
        " pis_codigo_saida, pis, cof_codigo_saida, cofins, sit_001)"
        " select 1, g, 'PRODUTO ' || g, 1, '22021000', '5102', 0, 102, 0, 49, 0, 49, 0, 4 from generate_series(1, 10) g;"
        "insert into venda (emp_001, ven_001, sit_001, ven_009) select 1, g, 1, 69.00 from generate_series(1, %1) g;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
        " select 1, v, i, i, 2, 3.50, 7.00, 4 from generate_series(1, %1) v, generate_series(1, 10) i;"
        "insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, sit_001)"
        " select 1, g, g, 0, 1.00, 1 from generate_series(1, %1) g;"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, troco_dinheiro, id_formapgto)"
        " select 1, g, 1, 69.00, 1.00, 1 from generate_series(1, %1) g;");
    executar(*c, semente.arg(vendas));
    // A till's settings are long saved when it sells; a settings file younger than two seconds is
    // read again at every look (its state could hide a change), so the sales wait until it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    std::vector<double> carga, montagem, troca, doDispositivo, gravacao, impressao, total, programa, idas;
    // The bare signatures the sales are measured against are taken beside them, three before each
    // sale, on the core and at the moment of that sale.
    const testsupport::CertificadosHttps& cert = testsupport::CertificadosHttps::doProcesso();
    AssinadorRSA assinador(cert.arquivo(QStringLiteral("cliente.pfx")), testsupport::CertificadosHttps::senhaPFX());
    std::vector<double> rsa;
    for (int v = 1; v <= vendas; ++v) {
        for (int k = 0; k < 3 && assinador.valido() && v > 1; ++k)
            rsa.push_back(assinador.assinar());
        QElapsedTimer r;
        r.start();
        const long long idasAntes = c->idasEVoltas();
        GerarCFe g(c);
        try {
            if (!g.Autorizar(v, 1) || !g.mensagem.startsWith(QLatin1String("Emitido"))) {
                std::fprintf(stderr, "venda %d: %d %s\n", v, g.codigoRet, qPrintable(g.mensagem));
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "venda %d: %s\n", v, e.what());
            return 1;
        }
        const double ms = r.nsecsElapsed() / 1e6;
        if (v == 1)
            continue;
        const TTemposCFe& t = TemposCFe();
        carga.push_back(t.carga);
        montagem.push_back(t.montagem);
        troca.push_back(t.troca);
        doDispositivo.push_back(t.dispositivo);
        gravacao.push_back(t.gravacao);
        impressao.push_back(t.impressao);
        total.push_back(ms);
        programa.push_back(ms - t.dispositivo);
        idas.push_back(double(c->idasEVoltas() - idasAntes));
    }
    const std::vector<double> seguidas = AssinaturasRSA(cert.arquivo(QStringLiteral("cliente.pfx")),
                                                        testsupport::CertificadosHttps::senhaPFX(), 200);
    const double base = Percentil(rsa, 0.5);
    std::printf("\nGerarCFe.Autorizar of a 10-item sale on the fake SAT device, %d sales (the first left out), milliseconds\n",
                vendas);
    std::printf("%-52s %10s %10s %12s\n", "stage", "median", "p95", "median/RSA");
    auto linha = [&](const char* nome, const std::vector<double>& v) {
        std::printf("%-52s %10.3f %10.3f %12.1f\n", nome, Percentil(v, 0.5), Percentil(v, 0.95),
                    base > 0 ? Percentil(v, 0.5) / base : 0.0);
    };
    linha("one bare RSA-2048 signature, beside each sale", rsa);
    linha("the same, 200 in a row after the sales", seguidas);
    linha("loading the sale (lock, pending session, sale: 1 trip)", carga);
    linha("building the request (amounts, taxes, JSON)", montagem);
    linha("exchange (device start, status, sale, document)", troca);
    linha("  of which the device's own time (its calls)", doDispositivo);
    linha("write-back transaction", gravacao);
    linha("printing the receipt to PDF", impressao);
    linha("whole Autorizar", total);
    linha("whole Autorizar without the device's time", programa);
    std::printf("database round trips of a sale (median): %.0f\n", Percentil(idas, 0.5));
    const double razao = base > 0 ? Percentil(programa, 0.5) / base : 0;
    if (teto > 0)
        std::printf("goal: the median Autorizar without the device's time at most %gx a bare signature: %s (%.1fx)\n", teto,
                    base > 0 && razao <= teto ? "met" : "not met", razao);
    else
        std::printf("reported: the median Autorizar without the device's time costs %.1fx a bare signature\n", razao);
    FinalizarConfiguracaoSAT();
    plat::DefinirImpressaoRelatorio(nullptr);
    plat::DefinirRelogio(nullptr);
    plat::Conexao::definirPrincipal(nullptr);
    FecharConexoesBench();
    if (teto > 0 && !(base > 0 && razao <= teto)) {
        std::printf("FAIL: the median Autorizar without the device's time costs %.1fx a bare signature, more than %gx.\n",
                    razao, teto);
        return 1;
    }
    return 0;
}
