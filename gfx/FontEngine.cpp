#include "gfx/FontEngine.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kDefaultHeight = -11;  // Height 0: the 8-point default
constexpr int kMaxPixels = 1000;

std::int16_t Clamp16(long v) { return std::int16_t(std::clamp(v, -32768L, 32767L)); }

}  // namespace

int FontFace::TextWidth(std::string_view text) {
  long long width = text.empty() ? 0 : FOverhang;
  for (const char c : text) width += glyph(static_cast<unsigned char>(c)).advance;
  return int(std::min<long long>(width, INT_MAX));
}

void FontFace::Load(unsigned char c) {
  FLoaded[c] = true;
  Glyph& g = FGlyphs[c];
  FFirstRun = std::uint32_t(FRuns.size());
  g.advance = Render(c);
  g.firstRun = FFirstRun;
  g.runCount = std::uint32_t(FRuns.size() - FFirstRun);
}

void FontFace::Ink(long y, long x0, long x1) {
  const GlyphRun run{Clamp16(y), Clamp16(x0), Clamp16(x1)};
  if (FRuns.size() > FFirstRun && FRuns.back().y == run.y && FRuns.back().x1 >= run.x0)
    FRuns.back().x1 = run.x1;
  else
    FRuns.push_back(run);
}

FontFace* FontEngine::Lookup(const TFont& font) {
  for (std::size_t i = 0; i < FResolved.size(); ++i) {
    if (FResolved[i].Matches(font)) {
      FLast = i;
      return FResolved[i].face;
    }
  }
  const int height =
      font.Height() == 0 ? kDefaultHeight : std::clamp(font.Height(), -kMaxPixels, kMaxPixels);
  const TFontStyles style = font.Style() & (fsBold | fsItalic);
  FontFace* face = Resolve(font.Name(), height, style & fsBold, style & fsItalic);
  FResolved.push_back({font.Name(), font.Height(), style, face});
  FLast = FResolved.size() - 1;
  return face;
}
