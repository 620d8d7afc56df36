// Presenting the main window through the X11 backend on a private Xvfb: a full present at scale 2
// (pixel replication, conversion and the server's copy) against one plain fill of the client area
// at that scale, and a full present at scale 1 beside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "gfx/ScaleRule.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11Headers.h"
#include "tests/support/Xvfb.h"

namespace {

constexpr int kWidth = 292, kHeight = 331;

// One server for every benchmark, kept from starting afresh between them (as it does when its
// last client leaves) by a connection of its own; nothing when it does not start.
const std::string* ServerName(benchmark::State& state) {
  struct Server {
    Xvfb xvfb;
    std::string error = xvfb.Start();
    Display* keep = error.empty() ? XOpenDisplay(xvfb.Name().c_str()) : nullptr;
  };
  static Server server;
  if (server.keep) return &server.xvfb.Name();
  state.SkipWithError(server.error.empty() ? "cannot open the display" : server.error.c_str());
  return nullptr;
}

// Every pixel differs from its neighbours, as in a window full of text.
Surface Picture() {
  Surface s(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      s.at(x, y) = Pixel(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF));
  return s;
}

// Each present waits for the server to have read the previous one, so the server's copy counts.
void FullPresent(benchmark::State& state, int scale) {
  const std::string* name = ServerName(state);
  if (!name) return;
  X11Backend backend(X11Backend::Options{*name, true, scale * kScaleUnit});
  if (!backend.Create(0, 0, kWidth, kHeight, "Quenlow")) {
    state.SkipWithError(backend.Error().c_str());
    return;
  }
  backend.Show();
  const Surface picture = Picture();
  backend.Present(picture, picture.bounds());  // the first one allocates
  for (auto _ : state) backend.Present(picture, picture.bounds());
}
BENCHMARK_CAPTURE(FullPresent, scale1, 1);
BENCHMARK_CAPTURE(FullPresent, scale2, 2);

void PlainFillAtScale2(benchmark::State& state) {
  Surface surface(kWidth * 2, kHeight * 2);
  for (auto _ : state) {
    surface.Fill(surface.bounds(), ToPixel(clBlue));
    benchmark::DoNotOptimize(surface.pixels().data());
  }
}
BENCHMARK(PlainFillAtScale2);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(
      argc, argv,
      {{"FullPresent/scale2", "PlainFillAtScale2", "full present at scale 2 / one plain fill at scale 2"},
       {"FullPresent/scale2", "FullPresent/scale1", "full present, scale 2 / scale 1"}});
}
