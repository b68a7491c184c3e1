// A settings read against one parse of the settings file it reads. The file is a terminal's main
// settings file of a few hundred keys (the keys the shell and the selling screens read, and the
// dialogs' remembered choices), written by the settings form.
//
//   AnaliseArquivo        one parse of the whole file: what every read cost before reads kept a copy
//   LerConfigTexto        a read of one key from the kept copy, the file unchanged on disk
//   LerConfigTextoRecente a read in the seconds after the file was written, when the copy is checked
//                         against the file's bytes on every read
#include <ConfigArquivo.h>
#include <DataSetXML.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

QString g_arquivo;
QString g_recente;

const QString g_chave = QStringLiteral("CAMIMPCOZINHA");

void escreverArquivo(const QString& caminho)
{
    using T = plat::TDataSetXML;
    T t(CamposConfig());
    const auto linha = [&t](const QString& nome, const char* coluna, const QVariant& valor) {
        const int l = t.adicionarLinha();
        t.definirValor(l, QStringLiteral("NOME"), nome);
        t.definirValor(l, QString::fromLatin1(coluna), valor);
    };
    linha(QStringLiteral("VERSAO"), "TEXTO", QStringLiteral("1.0.0.1"));
    for (const char* impressora : {"CAMIMPARGOX", "CAMIMPBALCAO", "CAMIMPCOZINHA", "CAMIMPCOZINHA2", "CAMIMPBAR1",
                                   "CAMIMPBAR2", "CAMIMPCAIXA", "CAMIMPDELIVERY"})
        linha(QString::fromLatin1(impressora), "TEXTO", QStringLiteral("Impressora_%1").arg(QString::fromLatin1(impressora)));
    // Switches, numbers and texts in the proportions of a terminal's file.
    for (int i = 0; i < 180; ++i)
        linha(QStringLiteral("CKOPCAO%1").arg(i), "LOGICO", i % 3 == 0);
    for (int i = 0; i < 60; ++i)
        linha(QStringLiteral("EDNUMERO%1").arg(i), "NUMERO", i * 1.5);
    for (int i = 0; i < 50; ++i)
        linha(QStringLiteral("EDTEXTO%1").arg(i), "TEXTO", QStringLiteral("Mensagem do cupom número %1 — obrigado pela preferência").arg(i));
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    t.salvar(caminho);
}

void AnaliseArquivo(benchmark::State& state)
{
    for (auto _ : state) {
        plat::TDataSetXML t;
        benchmark::DoNotOptimize(t.carregar(g_arquivo));
    }
}

void LerConfigTextoCopia(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LerConfigTexto(g_chave, g_arquivo));
}

void LerConfigTextoRecente(benchmark::State& state)
{
    // A fixed, short run: it has to end while the file is still recent.
    escreverArquivo(g_recente);
    LerConfigTexto(g_chave, g_recente);
    for (auto _ : state)
        benchmark::DoNotOptimize(LerConfigTexto(g_chave, g_recente));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        std::fprintf(stderr, "bench_config: no temporary folder\n");
        return 1;
    }
    g_arquivo = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    g_recente = pasta.filePath(QStringLiteral("CONF2/CONFIGURACAO.XML"));
    escreverArquivo(g_arquivo);
    // A file written in the last two seconds is checked against its bytes at every read; the files
    // read on the hot paths were written long before.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    if (LerConfigTexto(g_chave, g_arquivo) != QStringLiteral("Impressora_CAMIMPCOZINHA")) {
        std::fprintf(stderr, "bench_config: the key was not read back\n");
        return 1;
    }

    benchmark::RegisterBenchmark("AnaliseArquivo", AnaliseArquivo)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LerConfigTexto", LerConfigTextoCopia)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LerConfigTextoRecente", LerConfigTextoRecente)
        ->Iterations(2000)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
