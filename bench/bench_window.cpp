// The main window, headless: a full repaint with all 24 drive panels shown against one plain fill
// of the client area, and at 1.5x against 1x; the start-up work (form, first pass, first full
// paint), and the settings file's read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Settings.h"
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

void FullRepaint(benchmark::State& state, int scale) {
  TableDriveSpace drives = EveryLetterAnswers();
  AllDrives list;
  TForm1::Drives = &drives;
  TDriveComboBox::DefaultSource = &list;
  HeadlessBackend backend;
  backend.SetDrawScale(scale);
  TApplication app(backend);
  Application->CreateForm(Form1);
  for (auto _ : state) {
    Form1->PaintAll();
    benchmark::DoNotOptimize(Form1->surface().pixels().data());
  }
}
BENCHMARK_CAPTURE(FullRepaint, scale1, 120);
BENCHMARK_CAPTURE(FullRepaint, scale1_5, 180);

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

// The settings file found, opened, read and parsed, as the program does once before its first
// pass: bench_process times the first frame with it.
void SettingsRead(benchmark::State& state) {
  char home[] = "/tmp/quenlow-bench-XXXXXX";
  if (!mkdtemp(home)) return state.SkipWithError("no folder for the settings file");
  std::filesystem::create_directories(std::string(home) + "/quenlow");
  std::ofstream(std::string(home) + "/quenlow/quenlow.conf") << "# warn when a drive is 95 % full\nwarn-at = 95\n";
  setenv("XDG_CONFIG_HOME", home, 1);
  for (auto _ : state) benchmark::DoNotOptimize(LoadSettings(ReadSettingsFile()).warnAt);
  std::filesystem::remove_all(home);
}
BENCHMARK(SettingsRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv,
                       {{"FullRepaint/scale1", "PlainFill", "full repaint, 24 panels / one plain fill"},
                        {"FullRepaint/scale1_5", "FullRepaint/scale1", "full repaint at 1.5x / at 1x (2.25 times the area)"}});
}
