// The two decorative controls against what their paints are made of. Compare within one run:
// StripPaint / StripPlainFills (aim: at most 1.5) and BoxPaint/dsFlickerFree / BoxPaint/dsStandard
// (aim: at most 3).
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "controls/TVelmarGradientFill.h"
#include "controls/TVelmarGroupBx.h"
#include "gfx/TCanvas.h"

namespace {

// The main window's strips: 292 x 17 with 255 colours.
void StripPaint(benchmark::State& state) {
  TVelmarGradientFill strip(nullptr);
  strip.SetBounds(0, 0, 292, 17);
  Surface surface(292, 17);
  TCanvas canvas(&surface);
  for (auto _ : state) {
    strip.Paint(canvas);
    benchmark::DoNotOptimize(surface.row(0));
    benchmark::ClobberMemory();
  }
}

// The same 256 one-row bands, worked out beforehand and filled one after another.
void StripPlainFills(benchmark::State& state) {
  TVelmarGradientFill strip(nullptr);
  struct Band {
    Rect r;
    TColor color;
  };
  std::vector<Band> bands;
  const float step = 17.0f / 255.0f;
  int p = 0;
  for (int i = 0; i <= 255; ++i) {
    bands.push_back({{0, p, 292, p + 1}, strip.Palette(i)});
    p = int(double(i) * double(step));
  }
  Surface surface(292, 17);
  TCanvas canvas(&surface);
  for (auto _ : state) {
    for (const Band& b : bands) {
      canvas.Brush.Color = b.color;
      canvas.FillRect(b.r);
    }
    benchmark::DoNotOptimize(surface.row(0));
    benchmark::ClobberMemory();
  }
}

// The statistics header: 260 x 43, its caption centred in the top band.
void BoxPaint(benchmark::State& state, TVelmarGroupBxDrawStyle drawStyle) {
  TVelmarGroupBx box(nullptr);
  box.SetBounds(0, 0, 260, 43);
  box.SetBoxCaption("System Statistics:");
  box.SetDrawStyle(drawStyle);
  Surface surface(260, 43);
  TCanvas canvas(&surface);
  box.Paint(canvas);  // loads the face and its glyphs
  for (auto _ : state) {
    box.Paint(canvas);
    benchmark::DoNotOptimize(surface.row(0));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(StripPaint);
BENCHMARK(StripPlainFills);
BENCHMARK_CAPTURE(BoxPaint, dsFlickerFree, dsFlickerFree);
BENCHMARK_CAPTURE(BoxPaint, dsStandard, dsStandard);

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv,
                       {{"StripPaint", "StripPlainFills", "strip paint / its plain fills"},
                        {"BoxPaint/dsFlickerFree", "BoxPaint/dsStandard", "box dsFlickerFree / dsStandard"}});
}
