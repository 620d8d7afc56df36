// quenlow-render window (DRIVES | --live) OUT.png [--height H]
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/Unit1.h"
#include "gfx/Png.h"
#include "platform/DriveList.h"
#include "platform/headless/HeadlessBackend.h"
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

 private:
  std::vector<TDriveItem> FItems;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "quenlow-render window: %s\n", message.c_str());
  return 2;
}

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int WindowCommand(const std::vector<std::string>& args) {
  std::string source, out;
  int height = kDesignHeight;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--height") {
      if (i + 1 == args.size()) return Fail("--height needs a value");
      const std::optional<int> h = ParseInt(args[++i]);
      // The client area must keep at least one row for the picture to exist.
      if (!h || *h < FrameExtents{}.down + 1)
        return Fail("--height takes a whole number of at least " + std::to_string(FrameExtents{}.down + 1));
      height = *h;
    } else if (a != "--live" && a.starts_with("--")) {
      return Fail("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return Fail("unexpected argument '" + a + "'");
    }
  }
  if (source.empty() || out.empty())
    return Fail("usage: quenlow-render window (DRIVES | --live) OUT.png [--height H]");

  std::vector<DrivesBlock> blocks;
  std::unique_ptr<DriveList> live;
  TableDriveSpace table;
  std::unique_ptr<FileDriveSource> fileDrives;
  if (source == "--live") {
    live = OpenDriveList();
    TForm1::Drives = live.get();
    TDriveComboBox::DefaultSource = live.get();
  } else {
    auto parsed = ReadDrivesFile(source);
    if (auto* error = std::get_if<std::string>(&parsed)) return Fail(*error);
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

  std::string error;
  if (!WritePng(out, Form1->surface(), &error)) return Fail(error);
  for (const HeadlessBackend::ShownError& e : backend.Errors())
    std::fprintf(stderr, "quenlow-render window: the window showed an error: %s\n", e.message.c_str());
  return 0;
}
