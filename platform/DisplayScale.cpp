/*
 * Picks the display scale from settings given as text. Each ChooseScale tries its sources in order
 * of precedence, and a source that Number cannot read in full falls through to the next.
 * NearestScale turns the factor found, where 1.0 is unscaled, into the unit the callers use.
 */
#include "platform/DisplayScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "gfx/ScaleRule.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<double> Number(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "1.5x" is refused by at != end;
  // "nan" does parse and needs its own test.
  if (text.empty() || ec != std::errc{} || at != end || std::isnan(value)) return std::nullopt;
  return value;
}

std::optional<double> Number(const char* text) { return text ? Number(std::string_view(text)) : std::nullopt; }

// The value of the last Xft.dpi line; in an X resource database a later line overrides an earlier.
std::optional<double> XftDpi(std::string_view resources) {
  std::optional<std::string_view> value;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && Trimmed(line.substr(0, colon)) == "Xft.dpi") value = line.substr(colon + 1);
  }
  // The last line decides even when its value is not a number; an earlier good one is not tried
  // again.
  return value ? Number(*value) : std::nullopt;
}


}  // namespace

int ChooseScale(const char* quenlowScale, std::string_view resources, const char* gdkScale) {
  if (const std::optional<double> n = Number(quenlowScale)) return NearestScale(*n);
  if (const std::optional<double> dpi = XftDpi(resources)) return NearestScale(*dpi / 96);
  // Clamping first keeps an infinite value finite; then 1.5 becomes floor(2.0) = 2 and 1.25
  // becomes floor(1.75) = 1.
  if (const std::optional<double> n = Number(gdkScale)) return NearestScale(std::floor(std::clamp(*n, 0.0, 8.0) + 0.5));
  return kScaleUnit;
}

int ChooseScale(const char* quenlowScale, int monitorDpi) {
  if (const std::optional<double> n = Number(quenlowScale)) return NearestScale(*n);
  return NearestScale(monitorDpi / 96.0);
}
