// The accessible tree of the main window with all 24 drive panels shown, headless: what a screen
// reader asks of every node when the window gains the focus (role, name, value, states, rectangle,
// children), against one full repaint of the same window. Aim: the walk under 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "bench/AllDrives.h"
#include "bench/RatioReporter.h"
#include "platform/headless/HeadlessBackend.h"
#include "survey/TableDriveSpace.h"
#include "ui/TApplication.h"

namespace {

struct Window {
  Window() {
    for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d)
      drives.Set({d, std::int64_t(d) * 7'000'000'000, std::int64_t(d) * 11'000'000'000});
    TForm1::Drives = &drives;
    TDriveComboBox::DefaultSource = &list;
    Application->CreateForm(Form1);
    Form1->Show();
  }
  TableDriveSpace drives;
  AllDrives list;
  HeadlessBackend backend;
  TApplication app{backend};
};

// Returns the number of nodes, so that nothing is left out as unused.
int Walk(const TControl& c) {
  benchmark::DoNotOptimize(c.AccRole());
  std::string name = c.AccName();
  benchmark::DoNotOptimize(name.data());
  benchmark::DoNotOptimize(c.AccValue());
  benchmark::DoNotOptimize(c.AccStates());
  benchmark::DoNotOptimize(c.AccRect());
  benchmark::DoNotOptimize(c.AccLabelledBy());
  int nodes = 1;
  for (const TControl* child : c.AccChildren()) nodes += Walk(*child);
  return nodes;
}

void WholeTree(benchmark::State& state) {
  Window w;
  int nodes = 0;
  for (auto _ : state) nodes = Walk(*Form1);
  state.counters["nodes"] = nodes;
}
BENCHMARK(WholeTree);

void FullRepaint(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    Form1->PaintAll();
    benchmark::DoNotOptimize(Form1->surface().pixels().data());
  }
}
BENCHMARK(FullRepaint);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, {{"WholeTree", "FullRepaint", "whole accessible tree / full repaint"}});
}
