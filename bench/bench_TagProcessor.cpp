// The formatting-tag engine on texts of 1 000 and 100 000 tags. Each piece of the text holds a block
// left open (the case that once read the rest of the text again at every such tag), a closed block
// and two plain tags:
//
//   Tags/1k     1 000 tags
//   Tags/100k   100 000 tags (a linear engine costs about a hundred times the first)
#include <VOZaTagProcessor.h>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void PrepararProcessador(TVOZaTagProcessor& p)
{
    p.AddTags({"<n>", "</n>"}, {}, false);
    p.AddTags({"<ce>", "<ignorar_tags>"}, {}, true);
    p.OnTraduzirTag = [](const QByteArray& tag, QByteArray& traduzida) { traduzida = tag == "<n>" ? "\x1b" "E1" : "\x1b" "E0"; };
    p.OnTraduzirTagBloco = [](const QByteArray&, const QByteArray& conteudo, QByteArray& traduzido) {
        traduzido = "\x1b" "a1" + conteudo;
    };
}

// Four tags a piece.
QByteArray Texto(int tags)
{
    QByteArray t;
    for (int i = 0; i < tags / 4; ++i)
        t += "<ignorar_tags>item <n>" + QByteArray::number(i) + "</n> <ce>meio</ce>\r\n";
    return t;
}

void Tags(benchmark::State& state)
{
    TVOZaTagProcessor p;
    PrepararProcessador(p);
    const QByteArray texto = Texto(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.DecodificarTagsFormatacao(texto));
    state.SetBytesProcessed(int64_t(state.iterations()) * texto.size());
}

}  // namespace

int main(int argc, char** argv)
{
    {
        TVOZaTagProcessor p;
        PrepararProcessador(p);
        if (p.DecodificarTagsFormatacao(Texto(4)) != QByteArray("item \x1b" "E1" "0\x1b" "E0 \x1b" "a1meio\r\n")) {
            std::fprintf(stderr, "bench_tag_processor: the text was not translated as expected\n");
            return 1;
        }
    }
    benchmark::RegisterBenchmark("Tags/1k", Tags)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Tags/100k", Tags)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
