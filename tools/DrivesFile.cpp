#include "tools/DrivesFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "tools/Printable.h"

namespace {

// A line needs some 45 bytes and a pass of all 24 drives about 1 KB, so these hold any real file
// with room to spare, while a stream without end (/dev/zero, /dev/urandom) is refused early.
constexpr std::size_t kMaxDrivesLine = 4096;
constexpr std::int64_t kMaxDrivesFile = std::int64_t(64) << 20;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  constexpr std::string_view kBlanks = " \t\r";
  for (std::size_t start = line.find_first_not_of(kBlanks); start != std::string_view::npos;
       start = line.find_first_not_of(kBlanks, start)) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    fields.push_back(line.substr(start, end - start));
    start = end;
  }
  return fields;
}

// The drive letter, upper case, or 0 when `field` is not one letter from C to Z.
char DriveLetterOf(std::string_view field) {
  if (field.size() != 1) return 0;
  const char c = field[0] >= 'a' && field[0] <= 'z' ? char(field[0] - 'a' + 'A') : field[0];
  return c >= 'C' && c <= 'Z' ? c : 0;
}

bool ParseBytes(std::string_view field, std::int64_t& out) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
  return error == std::errc() && end == field.data() + field.size();
}

std::string CannotRead(const std::string& name, int error) { return name + ": cannot read: " + std::strerror(error); }

}  // namespace

DrivesReader::DrivesReader(const std::string& path) : FName(path) {
  FFile = std::fopen(path.c_str(), "rbe");
  struct stat st {};
  if (!FFile || ::fstat(fileno(FFile), &st) != 0)
    Fail(CannotRead(FName, errno));
  else if (S_ISDIR(st.st_mode))
    Fail(CannotRead(FName, EISDIR));
  else if (S_ISREG(st.st_mode) && st.st_size > kMaxDrivesFile)
    Fail(FName + ": larger than the " + std::to_string(kMaxDrivesFile >> 20) + " MiB a DRIVES file may hold");
}

DrivesReader::~DrivesReader() {
  if (FFile) std::fclose(FFile);
}

void DrivesReader::Fail(std::string what) {
  if (FError.empty()) FError = std::move(what);
  FDone = true;
}

// False at the end of the file or on an error. A line is refused as soon as it passes the longest
// allowed, so a stream without newlines is read no further than that.
bool DrivesReader::ReadLine(std::string& line) {
  line.clear();
  int c;
  while ((c = getc_unlocked(FFile)) != EOF) {
    if (++FBytes > kMaxDrivesFile) {
      Fail(FName + ": longer than the " + std::to_string(kMaxDrivesFile >> 20) + " MiB a DRIVES file may hold");
      return false;
    }
    if (c == '\n') break;
    if (line.size() == kMaxDrivesLine) {
      Fail(FName + ":" + std::to_string(FLineNumber + 1) + ": line " + Quoted(line) + " is longer than " +
           std::to_string(kMaxDrivesLine) + " bytes");
      return false;
    }
    line.push_back(char(c));
  }
  if (c == EOF && std::ferror(FFile)) {
    Fail(CannotRead(FName, errno));
    return false;
  }
  if (c == EOF && line.empty()) return false;
  ++FLineNumber;
  return true;
}

std::optional<DrivesBlock> DrivesReader::Next() {
  DrivesBlock block;
  std::string text;
  while (!FDone) {
    if (!ReadLine(text)) {
      FDone = true;
      if (!FError.empty()) return std::nullopt;
      return block;
    }
    const auto error = [&](std::string_view field, std::string_view what) {
      std::string line = FName + ":" + std::to_string(FLineNumber) + ": ";
      if (!field.empty()) line.append(Quoted(field)).append(" ");
      Fail(line.append(what));
      return std::nullopt;
    };

    const std::string_view line = std::string_view(text).substr(0, text.find('#'));
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) continue;
    if (fields.size() == 1 && fields[0] == "---") return block;

    const std::string_view letter = fields[0];
    const char upper = DriveLetterOf(letter);
    if (!upper) return error(letter, "is not a drive letter from C to Z");
    if (fields.size() != 3)
      return error({}, "expected a drive letter and two byte counts, found " + std::to_string(fields.size()) + " fields");

    DriveFigures figures{upper - 'A' + 1, 0, 0};
    for (auto [field, out] : {std::pair{fields[1], &figures.freeBytes}, std::pair{fields[2], &figures.totalBytes}})
      if (!ParseBytes(field, *out)) return error(field, "is not a signed 64-bit decimal number");

    for (const DriveFigures& seen : block)
      if (seen.drive == figures.drive) return error({}, std::string("drive ") + upper + " is listed twice in one block");
    block.push_back(figures);
  }
  return std::nullopt;
}
