#include "tools/DrivesFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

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

}  // namespace

std::variant<std::vector<DrivesBlock>, std::string> ParseDrivesFile(std::string_view text, std::string_view name) {
  std::vector<DrivesBlock> blocks(1);
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const auto error = [&](std::string_view quoted, std::string_view what) {
      std::string text(name);
      text.append(":").append(std::to_string(lineNumber)).append(": ");
      if (!quoted.empty()) text.append("'").append(quoted).append("' ");
      return text.append(what);
    };

    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) continue;
    if (fields.size() == 1 && fields[0] == "---") {
      blocks.emplace_back();
      continue;
    }

    const std::string_view letter = fields[0];
    const char upper = DriveLetterOf(letter);
    if (!upper) return error(letter, "is not a drive letter from C to Z");
    if (fields.size() != 3)
      return error({}, "expected a drive letter and two byte counts, found " + std::to_string(fields.size()) + " fields");

    DriveFigures figures{upper - 'A' + 1, 0, 0};
    for (auto [field, out] : {std::pair{fields[1], &figures.freeBytes}, std::pair{fields[2], &figures.totalBytes}})
      if (!ParseBytes(field, *out)) return error(field, "is not a signed 64-bit decimal number");

    DrivesBlock& block = blocks.back();
    for (const DriveFigures& seen : block)
      if (seen.drive == figures.drive) return error({}, std::string("drive ") + upper + " is listed twice in one block");
    block.push_back(figures);
  }
  return blocks;
}

std::variant<std::vector<DrivesBlock>, std::string> ReadDrivesFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return path + ": cannot read: " + std::strerror(EISDIR);
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot read: " + std::strerror(errno);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return path + ": cannot read: " + std::strerror(errno);
  return ParseDrivesFile(text.str(), path);
}
