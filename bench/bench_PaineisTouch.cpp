// Painting the touch counter's panels with pictures: the 28 product panels of a full grid and the 10
// panels of the category strip, each with its own picture file (a 256 × 256 photo-like PNG), painted
// as the screen paints them on every refresh. Needs no database.
//
//   disco  every paint decodes each panel's file, as the screen once did
//   cache  every paint takes the picture from the program's cache (decoded once per file version)
#include "CacheImagens.h"
#include "frmVendaBalcaoTouch.h"

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QTemporaryDir> g_pasta;
std::vector<std::unique_ptr<TPainelTouch>> g_paineis;

void prepararPaineis()
{
    g_pasta = std::make_unique<QTemporaryDir>();
    QRandomGenerator gerador(42);
    for (int i = 0; i < 38; ++i) {
        // Noise over a gradient: a photo compresses about as badly.
        QImage imagem(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x) {
                const int ruido = int(gerador.bounded(48));
                imagem.setPixel(x, y, qRgb((x + i * 5 + ruido) % 256, (y + ruido) % 256, (x + y + ruido) % 256));
            }
        const QString caminho = g_pasta->filePath(QStringLiteral("produto_%1.png").arg(i));
        imagem.save(caminho, "PNG");
        const bool categoria = i >= 28;
        auto p = std::make_unique<TPainelTouch>(categoria ? TPainelTouch::Forma::Categoria : TPainelTouch::Forma::Produto,
                                                nullptr);
        p->resize(categoria ? QSize(110, 90) : QSize(220, 70));
        p->Definir(QStringLiteral("PRODUTO %1").arg(i), caminho, i == 0);
        g_paineis.push_back(std::move(p));
    }
}

void pintarTodos(benchmark::State& state, bool cache)
{
    QImage alvo(QSize(220, 90), QImage::Format_ARGB32_Premultiplied);
    for (auto& p : g_paineis)
        p->usarCache = cache;
    TCacheImagens::Global().Limpar();
    for (auto _ : state) {
        for (auto& p : g_paineis)
            p->render(&alvo);
        benchmark::DoNotOptimize(alvo.bits());
    }
    state.counters["paineis"] = double(g_paineis.size());
}

void Disco(benchmark::State& state) { pintarTodos(state, false); }
void Cache(benchmark::State& state) { pintarTodos(state, true); }

}  // namespace

BENCHMARK(Disco)->Name("PaineisTouch/disco")->Unit(benchmark::kMicrosecond);
BENCHMARK(Cache)->Name("PaineisTouch/cache")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepararPaineis();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_paineis.clear();
    g_pasta.reset();
    return 0;
}
