/*
 * Turns a sub-command's words into positional arguments and option values, and turns option text
 * into numbers, scales, colours and enum values. The ArgReader constructor does all the splitting;
 * the typed getters then look options up in what it stored and convert them on demand.
 * Constructor, getters and callers share one error slot that keeps the first message, so a command
 * can read everything before it checks for an error. StripOptions uses those getters to gather a
 * gradient strip's settings and apply them later.
 */
#include "tools/Args.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "gfx/Png.h"
#include "gfx/ScaleRule.h"
#include "tools/Printable.h"

namespace {

constexpr std::pair<std::string_view, TColor> kColors[] = {
    {"clBlack", clBlack},         {"clMaroon", clMaroon},
    {"clGreen", clGreen},         {"clOlive", clOlive},
    {"clNavy", clNavy},           {"clPurple", clPurple},
    {"clTeal", clTeal},           {"clGray", clGray},
    {"clSilver", clSilver},       {"clRed", clRed},
    {"clLime", clLime},           {"clYellow", clYellow},
    {"clBlue", clBlue},           {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},           {"clWhite", clWhite},
    {"clBtnFace", clBtnFace},     {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow}, {"clWindowText", clWindowText},
    {"clWindow", clWindow},
};

constexpr std::pair<std::string_view, TVelmarFillDirection> kFillDirections[] = {
    {"fdTopToBottom", fdTopToBottom}, {"fdBottomToTop", fdBottomToTop}, {"fdOutToIn", fdOutToIn},
    {"fdInToOut", fdInToOut},         {"fdLeftToRight", fdLeftToRight}, {"fdRightToLeft", fdRightToLeft},
};

constexpr std::pair<std::string_view, TVelmarGroupBxStyle> kGroupBxStyles[] = {
    {"stCaptionOnTop", stCaptionOnTop},
    {"stCaptionOnBottom", stCaptionOnBottom},
    {"stCaptionThickBottom", stCaptionThickBottom},
    {"stCaptionThickTop", stCaptionThickTop},
};

constexpr std::pair<std::string_view, TAlignment> kAlignments[] = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};

constexpr std::pair<std::string_view, TVelmarGroupBxDrawStyle> kDrawStyles[] = {
    {"dsFlickerFree", dsFlickerFree}, {"dsStandard", dsStandard}};

}  // namespace

// The spans point into the arrays above, which have static storage and so outlive every use. The
// extern declarations in Args.h give these constants external linkage; a namespace-scope const
// would otherwise be private to this file.
const NameTable<TVelmarFillDirection> kFillDirectionNames{kFillDirections};
const NameTable<TVelmarGroupBxStyle> kGroupBxStyleNames{kGroupBxStyles};
const NameTable<TAlignment> kAlignmentNames{kAlignments};
const NameTable<TVelmarGroupBxDrawStyle> kDrawStyleNames{kDrawStyles};

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 with at short of
  // end and is refused here. A leading blank or plus sign and a value too big for int come back as
  // an error in ec.
  if (text.empty() || ec != std::errc{} || at != end) return std::nullopt;
  return value;
}

std::optional<TColor> ParseColor(std::string_view text) {
  for (const auto& [name, color] : kColors)
    if (name == text) return color;
  // Names match exactly, case included; other text must be a whole decimal number.
  return ParseInt(text);
}

ArgReader::ArgReader(std::string_view command, const std::vector<std::string>& args,
                     std::initializer_list<std::string_view> options)
    : FCommand(command) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!word.starts_with("--")) {
      FPositional.push_back(word);
      continue;
    }
    // The checks run in this order, so an unknown option in last place is reported as unknown, not
    // as lacking a value.
    if (std::find(options.begin(), options.end(), word) == options.end()) {
      Fail("unknown option " + Quoted(word));
    } else if (i + 1 == args.size()) {
      Fail(word + " needs a value");
    } else if (Find(word)) {
      Fail(word + " given twice");
    } else {
      FOptions.emplace_back(word, args[i + 1]);
    }
    // Skips the value even after an error, so it is not taken for a positional word. With "--start
    // clRed out.png", i goes from 0 to 1 here and the loop moves on to "out.png". A value may
    // itself begin with "--".
    ++i;
  }
}

const std::string* ArgReader::Find(std::string_view option) const {
  for (const auto& [name, value] : FOptions)
    if (name == option) return &value;
  // Null means the option was not stored; one given with an empty value still yields a pointer.
  return nullptr;
}

void ArgReader::Fail(std::string message) {
  if (FError.empty()) FError = std::move(message);
}

void ArgReader::Require(std::string_view option) {
  if (!Find(option)) Fail(std::string(option) + " is required");
}

std::optional<std::string> ArgReader::Text(std::string_view option) {
  const std::string* value = Find(option);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<int> ArgReader::Int(std::string_view option, int min, int max) {
  const std::string* value = Find(option);
  if (!value) return std::nullopt;
  const std::optional<int> n = ParseInt(*value);
  if (n && *n >= min && *n <= max) return n;
  const std::string range = min == INT_MIN && max == INT_MAX
                                ? "a whole number"
                                : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  Fail(std::string(option) + " must be " + range + ", not " + Quoted(*value));
  return std::nullopt;
}

std::optional<int> ArgReader::Scale(std::string_view option) {
  const std::string* value = Find(option);
  if (!value) return std::nullopt;
  double scale = 0;
  const char* end = value->data() + value->size();
  const auto [at, ec] = std::from_chars(value->data(), end, scale);
  // The range test is written so that "nan", which from_chars accepts, fails both comparisons and
  // is refused. "1.5" passes and becomes 180 in 120ths.
  if (!value->empty() && ec == std::errc{} && at == end && scale >= 1 && scale <= 4)
    return NearestScale(scale);
  Fail(std::string(option) + " must be a number from 1 to 4 (1.5 for 150 %), not " + Quoted(*value));
  return std::nullopt;
}

std::optional<TColor> ArgReader::Color(std::string_view option) {
  const std::string* value = Find(option);
  if (!value) return std::nullopt;
  const std::optional<TColor> c = ParseColor(*value);
  if (!c) Fail(std::string(option) + ": " + Quoted(*value) + " is neither a colour value nor a colour name");
  return c;
}

// The :: is needed, since the member's own name hides the free function.
int ArgReader::Refuse() const { return ::Refuse(FCommand, FError); }

void ArgReader::FailUnknownValue(std::string_view option, std::string_view value) {
  Fail(std::string(option) + ": unknown value " + Quoted(value));
}

// Members are initialised in declaration order, so with both --colors and --end bad, the error
// names --colors.
StripOptions::StripOptions(ArgReader& args)
    : colors(args.Int("--colors", INT_MIN, INT_MAX)),
      direction(args.Name("--direction", kFillDirectionNames)),
      start(args.Color("--start")),
      end(args.Color("--end")) {}

void StripOptions::WriteTo(TVelmarGradientFill& strip) const {
  if (colors) strip.SetColors(*colors);
  if (direction) strip.SetFillDirection(*direction);
  if (start) strip.SetColorStart(*start);
  if (end) strip.SetColorEnd(*end);
}

int ArgReader::WritePicture(const std::string& path, const Surface& picture) {
  std::string error;
  if (WritePng(path, picture, &error)) return 0;
  // An earlier error stays in place, and Refuse would then print that one instead of the reason
  // the write failed.
  Fail(error);
  return Refuse();
}
