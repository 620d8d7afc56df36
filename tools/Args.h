#pragma once
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/TVelmarGradientFill.h"
#include "controls/TVelmarGroupBx.h"
#include "gfx/Color.h"
#include "gfx/Surface.h"
#include "ui/Types.h"

// The largest width or height a sub-command paints (an 8192 x 8192 surface is 256 MiB).
constexpr int kMaxSide = 8192;

template <class E>
using NameTable = std::span<const std::pair<std::string_view, E>>;

extern const NameTable<TVelmarFillDirection> kFillDirectionNames;
extern const NameTable<TVelmarGroupBxStyle> kGroupBxStyleNames;
extern const NameTable<TAlignment> kAlignmentNames;
extern const NameTable<TVelmarGroupBxDrawStyle> kDrawStyleNames;

// A whole decimal number that fits in 32 bits, with an optional minus sign and nothing else.
std::optional<int> ParseInt(std::string_view text);
// A decimal colour value (negative values name system colours) or a colour name such as clBtnFace.
std::optional<TColor> ParseColor(std::string_view text);

// A sub-command's arguments: positional words and "--name value" options. Each getter returns
// nothing when the option was left out or its value is bad; the first problem is kept as the
// error, so a command reads everything and then checks Error() once.
class ArgReader {
 public:
  ArgReader(std::string_view command, const std::vector<std::string>& args,
            std::initializer_list<std::string_view> options);

  const std::vector<std::string>& Positional() const { return FPositional; }
  std::optional<std::string> Text(std::string_view option);
  std::optional<int> Int(std::string_view option, int min, int max);
  // A scale as a decimal from 1 to 4 ("1.5"), in 120ths, rounded to the nearest.
  std::optional<int> Scale(std::string_view option);
  std::optional<TColor> Color(std::string_view option);
  template <class E>
  std::optional<E> Name(std::string_view option, NameTable<E> table) {
    const std::string* value = Find(option);
    if (!value) return std::nullopt;
    for (const auto& [name, e] : table)
      if (name == *value) return e;
    FailUnknownValue(option, *value);
    return std::nullopt;
  }

  // Records an error unless the option was given.
  void Require(std::string_view option);
  void Fail(std::string message);
  const std::string& Error() const { return FError; }

  // Prints the error as one printable line on stderr and returns 2, the exit status for bad input.
  int Refuse() const;
  // Writes the picture as a PNG; returns 0, or refuses with why it could not.
  int WritePicture(const std::string& path, const Surface& picture);

 private:
  const std::string* Find(std::string_view option) const;
  void FailUnknownValue(std::string_view option, std::string_view value);

  std::string FCommand;
  std::vector<std::string> FPositional;
  std::vector<std::pair<std::string, std::string>> FOptions;
  std::string FError;
};

// The strip's options, written in this order where given: --colors, --direction, --start, --end.
struct StripOptions {
  explicit StripOptions(ArgReader& args);
  void WriteTo(TVelmarGradientFill& strip) const;

  std::optional<int> colors;
  std::optional<TVelmarFillDirection> direction;
  std::optional<TColor> start;
  std::optional<TColor> end;
};
