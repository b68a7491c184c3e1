// The settings form's show and confirm on a terminal's file of 300 keys, against the same keys read
// and written one store call at a time (each write saving the whole file), in one run.
//
//   formulario   the form shown (one read of the file) and its confirm (one write of the file)
//   porchave     the same keys read with LerConfig* and written with GravarConfig*, one call each
#include <ConfigArquivo.h>
#include <DataSetXML.h>
#include <frmConfiguracao.h>

#include <PastaPrograma.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString g_arquivo;

void Formulario(benchmark::State& state)
{
    for (auto _ : state) {
        TfrmConfiguracao f(nullptr, true, -1, false);
        f.executarFormShow();
        if (!f.Gravar())
            state.SkipWithError("the confirm wrote nothing");
    }
}

void PorChave(benchmark::State& state)
{
    plat::TDataSetXML t;
    t.carregar(g_arquivo);
    struct Chave {
        QString nome;
        int coluna;  // 0 text, 1 number, 2 boolean
    };
    QList<Chave> chaves;
    for (int i = 0; i < t.quantidade(); ++i) {
        const QString nome = t.valor(i, QStringLiteral("NOME")).toString();
        const int coluna = t.valor(i, QStringLiteral("LOGICO")).isValid() ? 2
                         : t.valor(i, QStringLiteral("NUMERO")).isValid() ? 1 : 0;
        chaves.append({nome, coluna});
    }
    for (auto _ : state) {
        for (const Chave& c : chaves) {
            if (c.coluna == 2)
                GravarConfigLogico(c.nome, LerConfigLogico(c.nome, g_arquivo), g_arquivo);
            else if (c.coluna == 1)
                GravarConfigInteiro(c.nome, LerConfigInteiro(c.nome, g_arquivo), g_arquivo);
            else
                GravarConfigTexto(c.nome, LerConfigTexto(c.nome, g_arquivo), g_arquivo);
        }
    }
    state.counters["chaves"] = double(chaves.size());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        std::fprintf(stderr, "bench_configuracao_form: no temporary folder\n");
        return 1;
    }
    plat::DefinirPastaPrograma(pasta.path());
    qputenv("KESTRUNOVA_KEY_FILE", pasta.filePath(QStringLiteral("chave/machine.key")).toUtf8());
    g_arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // The form's own keys as a first confirm writes them, and the rows of other owners up to 300.
    TArquivoConfig::CriarPrincipal(g_arquivo, QStringLiteral("1.0.0.1"));
    {
        TfrmConfiguracao f(nullptr, true, -1, false);
        f.executarFormShow();
        f.Controle<QLineEdit>(QStringLiteral("EDNFCETOKEN"))->setText(QStringLiteral("CSC-DE-TESTE"));
        f.Gravar();
    }
    plat::TDataSetXML t;
    t.carregar(g_arquivo);
    for (int i = t.quantidade(); i < 300; ++i)
        GravarConfigLogico(QStringLiteral("PRE_ESCOLHA%1").arg(i), i % 2 == 0, g_arquivo);
    t.carregar(g_arquivo);
    std::fprintf(stderr, "bench_configuracao_form: %d keys in the file\n", t.quantidade());

    benchmark::RegisterBenchmark("Configuracao/formulario", Formulario)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Configuracao/porchave", PorChave)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
