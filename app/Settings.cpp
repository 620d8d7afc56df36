/*
 * Reads the warning settings from text and reports what it could not take. LoadSettings passes the
 * file's text to ParseSettings, which goes through it line by line, hands the values to
 * ParseWarnAt, ParseWarnBelow and IsPlace, and gathers messages about bad lines beside the
 * settings. TellAfterFirstFrame shows such messages in a single notice. The command line uses the
 * same two value parsers, so both places accept the same spellings.
 */
#include "app/Settings.h"

#include <charconv>
#include <limits>

#include "ui/TApplication.h"
#include "ui/TTimer.h"

namespace {

// The \r is here so that lines ending in CR LF, which are split at \n alone, lose their CR.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<int> ParseWarnAt(std::string_view text) {
  if (text == "off") return kWarningsOff;
  int percent = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
  // The second test refuses trailing text: for 95% from_chars stops before the % sign, so nothing
  // is returned. Leading blanks and a plus sign are refused too, as from_chars skips neither.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (percent < 50 || percent > 100) return std::nullopt;
  return percent;
}

std::optional<std::int64_t> ParseWarnBelow(std::string_view text) {
  if (text == "off") return kAmountOff;
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end == text.data() || count <= 0) return std::nullopt;
  std::string_view unit = text.substr(std::size_t(end - text.data()));
  if (unit.empty()) return std::nullopt;
  int shift = 0;
  // Setting bit 0x20 turns an ASCII capital into its small letter, so G and g both give a shift of
  // 30.
  switch (unit[0] | 0x20) {
    case 'k': shift = 10; break;
    case 'm': shift = 20; break;
    case 'g': shift = 30; break;
    case 't': shift = 40; break;
    default: return std::nullopt;
  }
  unit.remove_prefix(1);
  if (!unit.empty() && !(unit == "B" || unit == "b" || unit == "iB" || unit == "ib")) return std::nullopt;
  // Checked before shifting, since the result might not fit: for T the largest count is 8388607,
  // so 8388608T is refused. 10G passes and gives 10 << 30, which is 10737418240 bytes.
  if (count > (std::numeric_limits<std::int64_t>::max() >> shift)) return std::nullopt;
  return count << shift;
}

namespace {

// A mount point (an absolute path) or a drive letter with its colon, a backslash after it allowed.
bool IsPlace(std::string_view text) {
  if (text.starts_with('/')) return true;
  const bool letter = text.size() >= 2 && text[1] == ':' && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z');
  return letter && (text.size() == 2 || (text.size() == 3 && text[2] == '\\'));
}

}  // namespace

Settings ParseSettings(std::string_view text, std::string_view path) {
  Settings settings;
  std::size_t untold = 0;
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);  // the byte-order mark Notepad writes
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so that messages give the line number
    // an editor shows.
    ++number;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::size_t equals = line.find('=');
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos ? "" : Trimmed(line.substr(equals + 1));
    const auto problem = [&](const char* what) {
      // Until the loop ends problems holds nothing but these messages, so its size is the number
      // told. Seven bad lines give five messages, leave untold at 2 and add a last line that
      // counts those 2.
      if (settings.problems.size() == kProblemsTold) {
        ++untold;
        return;
      }
      settings.problems.push_back("quenlow: " + std::string(path) + ":" + std::to_string(number) + ": " + what);
    };
    if (equals == std::string_view::npos || (key != "warn-at" && key != "warn-below" && key != "ignore")) {
      problem(
          "not a setting (the file takes \"warn-at = PERCENT\", \"warn-below = SIZE\" and \"ignore = PLACE\"); "
          "line ignored");
    } else if (key == "warn-at") {
      if (const std::optional<int> warnAt = ParseWarnAt(value))
        settings.warnAt = *warnAt;
      else
        problem("warn-at takes a percent from 50 to 100, or off; line ignored");
    } else if (key == "warn-below") {
      if (const std::optional<std::int64_t> warnBelow = ParseWarnBelow(value))
        settings.warnBelow = *warnBelow;
      else
        problem("warn-below takes a size such as 500M, 10G or 1T, or off; line ignored");
    } else if (IsPlace(value)) {
      settings.ignore.emplace_back(value);
    } else {
      problem("ignore takes a mount point such as /media/u/DISC, or a drive letter such as E:; line ignored");
    }
  }
  if (untold > 0)
    settings.problems.push_back("quenlow: " + std::string(path) + ": " + std::to_string(untold) + " more bad line" +
                                (untold == 1 ? "" : "s") + " ignored");
  return settings;
}

Settings LoadSettings(const SettingsFile& file) {
  if (file.text) return ParseSettings(*file.text, file.path);
  Settings settings;
  // No text and no error means there was no file, which is normal and gives the defaults without a
  // message.
  if (!file.error.empty())
    settings.problems.push_back("quenlow: " + file.path + ": cannot be read (" + file.error + "); defaults used");
  return settings;
}

void TellAfterFirstFrame(TApplication& app, const std::vector<std::string>& problems) {
  TNotice notice{"settings", "Quenlow settings", {}, TNotice::Level::Note};
  for (const std::string& p : problems) notice.text.append(notice.text.empty() ? "" : "\n").append(p);
  // Its first tick comes from the loop's first turn, after that turn has painted the window.
  TTimer* timer = new TTimer(&app);
  timer->SetInterval(1);
  // notice is captured by value because the tick comes after this function has returned. The timer
  // is switched off before the notice is sent, so that it is sent once.
  timer->SetOnTimer([&app, timer, notice](TObject*) {
    timer->SetEnabled(false);
    app.Backend().Notify(notice);
  });
}
