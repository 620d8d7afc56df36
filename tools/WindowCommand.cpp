// quenlow-render window (DRIVES | --live) OUT.png [--height H]
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/Unit1.h"
#include "platform/DriveList.h"
#include "platform/headless/HeadlessBackend.h"
#include "tools/Args.h"
#include "tools/Commands.h"
#include "tools/DrivesFile.h"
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
  ArgReader a("window", rest, {"--height"});
  // The client area must keep at least one row for the picture to exist.
  const int height = a.Int("--height", FrameExtents{}.down + 1, kMaxSide).value_or(kDesignHeight);
  if (a.Positional().size() != (useLive ? 1u : 2u))
    a.Fail("usage: quenlow-render window (DRIVES | --live) OUT.png [--height H]");
  if (!a.Error().empty()) return a.Refuse();
  const std::string& out = a.Positional().back();

  std::vector<DrivesBlock> blocks;
  std::unique_ptr<DriveList> live;
  TableDriveSpace table;
  std::unique_ptr<FileDriveSource> fileDrives;
  if (useLive) {
    live = OpenDriveList();
    TForm1::Drives = live.get();
    TDriveComboBox::DefaultSource = live.get();
  } else {
    auto parsed = ReadDrivesFile(a.Positional().front());
    if (auto* error = std::get_if<std::string>(&parsed)) {
      a.Fail(*error);
      return a.Refuse();
    }
    blocks = std::get<std::vector<DrivesBlock>>(std::move(parsed));
    if (blocks.empty()) blocks.emplace_back();
    table = TableDriveSpace(blocks.front());
    fileDrives = std::make_unique<FileDriveSource>(blocks.front());
    TForm1::Drives = &table;
    TDriveComboBox::DefaultSource = fileDrives.get();
  }

  HeadlessBackend backend;
  TApplication app(backend);
  Application->Initialize();
  Application->CreateForm(Form1);
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    table = TableDriveSpace(blocks[i]);
    Application->Guard([] { Form1->Click(); });
  }
  Form1->SetHeight(height);
  Form1->PaintAll();

  if (const int status = a.WritePicture(out, Form1->surface())) return status;
  for (const HeadlessBackend::ShownError& e : backend.Errors())
    std::fprintf(stderr, "quenlow-render window: the window showed an error: %s\n", e.message.c_str());
  return 0;
}
