// quenlow-render window (DRIVES | --live) OUT.png [--height H] [--scale N]
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Unit1.h"
#include "platform/DriveList.h"
#include "platform/headless/HeadlessBackend.h"
#include "tools/Args.h"
#include "tools/Commands.h"
#include "tools/DrivesFile.h"
#include "tools/HeadlessForm.h"
#include "tools/Printable.h"
#include "ui/TApplication.h"

namespace {

constexpr int kDesignHeight = 358;

// The drive list of a DRIVES file: the letters that answer in its first block, named after a
// mount point of their own.
class FileDriveSource final : public DriveSource {
 public:
  explicit FileDriveSource(const DrivesBlock& first) {
    for (const DriveFigures& d : first) {
      if (d.freeBytes == -1) continue;
      const char letter = DriveLetter(d.drive);
      const char lower = char(letter - 'A' + 'a');
      FItems.push_back({letter, TDriveType::dtFixed, std::string{lower} + ": /mnt/" + lower});
    }
  }
  std::vector<TDriveItem> Drives() override { return FItems; }
  char CurrentDrive() override { return FItems.empty() ? 0 : FItems.front().Letter; }
  unsigned Generation() override { return 0; }

 private:
  std::vector<TDriveItem> FItems;
};

}  // namespace

int WindowCommand(const std::vector<std::string>& args) {
  // --live is a flag, where the reader's options all take a value.
  std::vector<std::string> rest;
  bool useLive = false;
  for (const std::string& word : args) {
    if (word == "--live")
      useLive = true;
    else
      rest.push_back(word);
  }
  ArgReader a("window", rest, {"--height", "--scale"});
  // The client area must keep at least one row for the picture to exist.
  const int height = a.Int("--height", FrameExtents{}.down + 1, kMaxSide).value_or(kDesignHeight);
  // As the window shows it on a screen of that scale.
  const int scale = a.Scale("--scale").value_or(kScaleUnit);
  if (a.Positional().size() != (useLive ? 1u : 2u))
    a.Fail("usage: quenlow-render window (DRIVES | --live) OUT.png [--height H] [--scale N]");
  if (!a.Error().empty()) return a.Refuse();
  const std::string& out = a.Positional().back();

  std::unique_ptr<DriveList> live;
  std::optional<DrivesReader> reader;
  TableDriveSpace table;
  std::unique_ptr<FileDriveSource> fileDrives;
  if (useLive) {
    live = OpenDriveList();
    TForm1::Drives = live.get();
    TDriveComboBox::DefaultSource = live.get();
  } else {
    // Blocks are read one by one as the passes go, so that memory does not grow with the file.
    reader.emplace(a.Positional().front());
    const std::optional<DrivesBlock> first = reader->Next();
    if (!first) {
      a.Fail(reader->Error());
      return a.Refuse();
    }
    table = TableDriveSpace(*first);
    fileDrives = std::make_unique<FileDriveSource>(*first);
    TForm1::Drives = &table;
    TDriveComboBox::DefaultSource = fileDrives.get();
  }

  HeadlessBackend backend;
  backend.SetDrawScale(DrawScale(scale));
  TApplication app(backend);
  Application->Initialize();
  Application->CreateForm(Form1);
  if (reader) {
    while (const std::optional<DrivesBlock> block = reader->Next()) {
      table = TableDriveSpace(*block);
      Application->Guard([] { Form1->Click(); });
    }
    if (!reader->Error().empty()) {
      a.Fail(reader->Error());
      return a.Refuse();
    }
  }
  Form1->SetHeight(height);
  Form1->PaintAll();

  if (const int status = a.WritePicture(out, ShownAt(Form1->surface(), scale))) return status;
  for (const HeadlessBackend::ShownError& e : backend.Errors())
    std::fprintf(stderr, "quenlow-render window: the window showed an error: %s\n", Printable(e.message).c_str());
  return 0;
}
