// The main window, headless: a full repaint with all 24 drive panels shown against one plain fill
// of the client area, and the start-up work (form, first pass, first full paint).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Unit1.h"
#include "bench/AllDrives.h"
#include "bench/RatioReporter.h"
#include "platform/headless/HeadlessBackend.h"
#include "survey/TableDriveSpace.h"
#include "ui/TApplication.h"

namespace {

TableDriveSpace EveryLetterAnswers() {
  TableDriveSpace drives;
  for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d)
    drives.Set({d, std::int64_t(d) * 7'000'000'000, std::int64_t(d) * 11'000'000'000});
  return drives;
}

void FullRepaint(benchmark::State& state) {
  TableDriveSpace drives = EveryLetterAnswers();
  AllDrives list;
  TForm1::Drives = &drives;
  TDriveComboBox::DefaultSource = &list;
  HeadlessBackend backend;
  TApplication app(backend);
  Application->CreateForm(Form1);
  for (auto _ : state) {
    Form1->PaintAll();
    benchmark::DoNotOptimize(Form1->surface().pixels().data());
  }
}
BENCHMARK(FullRepaint);

void PlainFill(benchmark::State& state) {
  Surface surface(292, 331);
  for (auto _ : state) {
    surface.Fill(surface.bounds(), ToPixel(clBlue));
    benchmark::DoNotOptimize(surface.pixels().data());
  }
}
BENCHMARK(PlainFill);

void StartUp(benchmark::State& state) {
  TableDriveSpace drives = EveryLetterAnswers();
  AllDrives list;
  TForm1::Drives = &drives;
  TDriveComboBox::DefaultSource = &list;
  for (auto _ : state) {
    HeadlessBackend backend;
    TApplication app(backend);
    Application->CreateForm(Form1);
    Form1->PaintAll();
    benchmark::DoNotOptimize(Form1->surface().pixels().data());
  }
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv, {{"FullRepaint", "PlainFill", "full repaint, 24 panels / one plain fill"}});
}
