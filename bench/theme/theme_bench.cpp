#include "app/core/theme/app_theme.h"
#include "app/core/theme/color/hct.h"
#include "app/core/theme/paper_grain_painter.h"

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

// What an accent change costs: both themes, their schemes and extensions, from one colour.
void bothThemesFromAnAccent(benchmark::State& state)
{
    quint32 accent = 0xFF007AFF;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppTheme::lightTheme(accent));
        benchmark::DoNotOptimize(AppTheme::darkTheme(accent));
        accent = 0xFF000000 | ((accent + 0x010305) & 0x00FFFFFF);
    }
}
BENCHMARK(bothThemesFromAnAccent)->Unit(benchmark::kMillisecond);

// sRGB to HCT and back; the items-per-second figure is round trips per second.
void hctRoundTrips(benchmark::State& state)
{
    quint32 color = 0xFF000000;
    for (auto _ : state) {
        const Hct hct = Hct::fromArgb(color);
        benchmark::DoNotOptimize(Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb());
        color = 0xFF000000 | ((color + 0x0B1D2F) & 0x00FFFFFF);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(hctRoundTrips);

// One paint of the paper grain for a window of this size.
void paperGrain(benchmark::State& state)
{
    const PaperGrainPainter painter(0xFFFAF7F2);
    const QSize size(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter.paint(size));
    }
}
BENCHMARK(paperGrain)->Args({1280, 800})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik
