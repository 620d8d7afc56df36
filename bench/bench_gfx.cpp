/*
 * Times drawing and measuring one fixed string once a first, untimed call has done the loading, so
 * the loops see only the repeat cost.
 */
#include <string_view>

#include <benchmark/benchmark.h>

#include "gfx/TCanvas.h"

namespace {

constexpr std::string_view kText = "System Statistics: 7";  // 20 characters

void TextOutFromCache(benchmark::State& state, const char* name, int height, TFontStyles style) {
  Surface surface(200, 20);
  TCanvas canvas(&surface);
  canvas.Font.SetName(name);
  canvas.Font.SetHeight(height);
  canvas.Font.SetStyle(style);
  canvas.TextOut(0, 0, kText);  // loads the face and its glyphs
  for (auto _ : state) {
    canvas.TextOut(1, 2, kText);
    // Nothing here reads the pixels back, so this and the clobber keep the compiler from dropping
    // the writes as dead.
    benchmark::DoNotOptimize(surface.row(0));
    benchmark::ClobberMemory();
  }
}

void TextWidthFromCache(benchmark::State& state) {
  TCanvas canvas;
  // Keeps first-use work out of the timed loop; measuring needs no surface.
  benchmark::DoNotOptimize(canvas.TextWidth(kText));
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextWidth(kText));
}

}  // namespace

// Style 0 sets no flag, so this is the plain counterpart of the bold run below.
BENCHMARK_CAPTURE(TextOutFromCache, ms_sans_serif_11, "MS Sans Serif", -11, 0);
BENCHMARK_CAPTURE(TextOutFromCache, ms_sans_serif_11_bold, "MS Sans Serif", -11, fsBold);
BENCHMARK_CAPTURE(TextOutFromCache, arial_12_bold, "Arial", -12, fsBold);
BENCHMARK(TextWidthFromCache);
