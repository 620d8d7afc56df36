/*
 * Turns characters into cached glyph runs and fonts into cached faces. A character's first request
 * reaches Make, which has Render ink it into FRuns, then tries a fallback face, then '?'. A font's
 * first request reaches Lookup, which settles the height and asks Resolve for the face.
 */
#include "gfx/FontEngine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gfx/ScaleRule.h"
#include "gfx/Utf8.h"

namespace {

constexpr int kDefaultHeight = -11;  // Height 0: the 8-point default
constexpr int kMaxPixels = 1000;

std::int16_t Clamp16(long v) { return std::int16_t(std::clamp(v, -32768L, 32767L)); }

}  // namespace

int FontFace::TextWidth(std::string_view utf8) {
  long long width = utf8.empty() ? 0 : FOverhang;
  ForEachChar(utf8, [&](char32_t c) { width += glyph(c).advance; });
  return int(std::min<long long>(width, INT_MAX));
}

Glyph FontFace::Make(char32_t c) {
  FFirstRun = std::uint32_t(FRuns.size());
  const auto made = [&](int advance) {
    return Glyph{advance, FFirstRun, std::uint32_t(FRuns.size() - FFirstRun)};
  };
  if (const std::optional<int> advance = Render(c)) return made(*advance);
  // Drops ink left by a failed Render, so the next runs start at FFirstRun.
  FRuns.resize(FFirstRun);
  if (FontFace* fallback = FallbackFor(c)) {
    const Glyph& g = fallback->glyph(c);
    // Aligns the baselines: with ascents 11 here and 9 there, the fallback's row 0 becomes row 2.
    const long shift = long(Ascent()) - fallback->Ascent();
    for (const GlyphRun& r : fallback->runs(g)) FRuns.push_back({Clamp16(r.y + shift), r.x0, r.x1});
    return made(g.advance);
  }
  // '?' itself ends the recursion as an empty glyph; other characters share its runs.
  return c == U'?' ? made(0) : glyph(U'?');
}

const Glyph& FontFace::Far(char32_t c) {
  if (const auto it = FFar.find(c); it != FFar.end()) return it->second;
  const Glyph g = Make(c);
  // Rehashing does not move the map's elements, so references returned earlier stay valid.
  return FFar.emplace(c, g).first->second;
}

void FontFace::Ink(long y, long x0, long x1) {
  const GlyphRun run{Clamp16(y), Clamp16(x0), Clamp16(x1)};
  // The FFirstRun test keeps a glyph from extending the previous glyph's last run.
  if (FRuns.size() > FFirstRun && FRuns.back().y == run.y && FRuns.back().x1 >= run.x0)
    FRuns.back().x1 = run.x1;
  else
    FRuns.push_back(run);
}

FontFace* FontEngine::Face(const TFont& font, int n) {
  const long design = font.Height() == 0 ? kDefaultHeight : font.Height();
  // Rounds the magnitude, then restores the sign: -11 at n = 150 gives (1650 + 60) / 120 = 14, so
  // -14.
  const long scaled = (std::abs(design) * n + kScaleUnit / 2) / kScaleUnit;
  const int height = int(std::clamp(design < 0 ? -scaled : scaled, long(-kMaxPixels), long(kMaxPixels)));
  if (FLast < FResolved.size() && FResolved[FLast].Matches(font, height)) return FResolved[FLast].face;
  return Lookup(font, height);
}

FontFace* FontEngine::Lookup(const TFont& font, int requested) {
  for (std::size_t i = 0; i < FResolved.size(); ++i) {
    if (FResolved[i].Matches(font, requested)) {
      FLast = i;
      return FResolved[i].face;
    }
  }
  // A small height can scale to 0 and then takes the default too.
  const int height = requested == 0 ? kDefaultHeight : std::clamp(requested, -kMaxPixels, kMaxPixels);
  const TFontStyles style = font.Style() & (fsBold | fsItalic);
  FontFace* face = Resolve(font.Name(), height, style & fsBold, style & fsItalic);
  // Stored under the unclamped request, which is what Matches compares; a null face is kept too,
  // so a failure is not retried.
  FResolved.push_back({font.Name(), requested, style, face});
  FLast = FResolved.size() - 1;
  return face;
}
