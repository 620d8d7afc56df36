#include "platform/win32/GdiFontEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Utf8.h"
#include "gfx/Windows1252.h"
#include "platform/win32/Win32Headers.h"

namespace {

// Selects a GDI object into a DC while it lives, so that no font stays selected when it goes.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : FDc(dc), FOld(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(FDc, FOld); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

// The program draws at 96 dpi and enlarges the picture, so its text must be the 96-dpi face of
// "MS Sans Serif" whatever the system's dpi; above 96 dpi the system maps that name to its
// large-dpi face (sseriff.fon) instead. Added once per process, for this process only.
void AddDesignFace() {
  static const bool added = [] {
    char windows[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    return AddFontResourceExA((std::string(windows) + "\\Fonts\\sserife.fon").c_str(), FR_PRIVATE, nullptr) > 0;
  }();
  (void)added;
}

// Faces that have what the design face lacks, in the order they are tried: the system's for the
// main scripts, then the one Wine ships with more than Western European letters.
constexpr const wchar_t* kFallbackFamilies[] = {L"Segoe UI", L"Microsoft YaHei", L"Meiryo", L"Malgun Gothic",
                                                L"Segoe UI Symbol", L"Tahoma"};

// The code points of the face selected into dc, as GetFontUnicodeRanges gives them; empty when
// it gives none.
std::vector<WCRANGE> Ranges(HDC dc) {
  const DWORD size = GetFontUnicodeRanges(dc, nullptr);
  if (size < sizeof(GLYPHSET)) return {};
  std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* set = reinterpret_cast<GLYPHSET*>(buffer.data());
  if (!GetFontUnicodeRanges(dc, set)) return {};
  return {set->ranges, set->ranges + set->cRanges};
}

}  // namespace

// A 32-bit top-down bitmap selected into a memory DC, black text on white, grown to fit.
struct GdiFontEngine::Scratch {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ original = nullptr;
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;

  Scratch() {
    if (!dc) return;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  }
  ~Scratch() {
    if (original) SelectObject(dc, original);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Makes columns 0..w-1 of rows 0..h-1 white; false when GDI gives no bitmap that large.
  bool Clear(int w, int h) {
    if (w > width || h > height) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = std::max(w, width);
      info.bmiHeader.biHeight = -std::max(h, height);  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      HBITMAP grown = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (!grown) return false;
      const HGDIOBJ old = SelectObject(dc, grown);
      if (!original) original = old;
      if (bitmap) DeleteObject(bitmap);
      bitmap = grown;
      pixels = static_cast<std::uint32_t*>(bits);
      width = int(info.bmiHeader.biWidth);
      height = int(-info.bmiHeader.biHeight);
    }
    GdiFlush();
    for (int y = 0; y < h; ++y) std::fill_n(Row(y), w, 0xFFFFFFFFu);
    return true;
  }
  const std::uint32_t* Row(int y) const { return pixels + std::size_t(y) * std::size_t(width); }
  std::uint32_t* Row(int y) { return pixels + std::size_t(y) * std::size_t(width); }
};

class GdiFontEngine::Face final : public FontFace {
 public:
  struct Kind {
    bool bold = false;
    bool italic = false;
    bool fallback = false;  // one of the engine's fallback faces, which has none of its own
  };

  Face(GdiFontEngine& engine, HFONT font, int ascent, int height, int overhang, bool outline, std::string family,
       Kind kind)
      : FontFace(ascent, height, overhang),
        FEngine(engine),
        FScratch(*engine.FScratch),
        FFont(font),
        FOutline(outline),
        FFamily(std::move(family)),
        FKind(kind) {
    const Selected selected(FScratch.dc, FFont);
    FRanges = Ranges(FScratch.dc);
    std::sort(FRanges.begin(), FRanges.end(), [](const WCRANGE& a, const WCRANGE& b) { return a.wcLow < b.wcLow; });
  }
  ~Face() override { DeleteObject(FFont); }

  std::string Family() const override { return FFamily; }

  // Whether the face itself has a glyph for c, GDI's default glyph aside.
  bool Has(char32_t c) {
    if (c > 0xFFFF) return false;  // drawn here one UTF-16 unit at a time
    const wchar_t ch = wchar_t(c);
    if (FRanges.empty()) {
      const Selected selected(FScratch.dc, FFont);
      WORD index = 0;
      return GetGlyphIndicesW(FScratch.dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
    }
    const auto after = std::upper_bound(FRanges.begin(), FRanges.end(), ch,
                                        [](wchar_t v, const WCRANGE& r) { return v < r.wcLow; });
    return after != FRanges.begin() && ch - std::prev(after)->wcLow < std::prev(after)->cGlyphs;
  }

 private:
  std::optional<int> Render(char32_t c) override;
  FontFace* FallbackFor(char32_t c) override {
    return FKind.fallback ? nullptr : FEngine.Fallback(c, Ascent(), Height() - Ascent(), FKind.bold, FKind.italic);
  }
  int Advance(wchar_t ch) const;

  GdiFontEngine& FEngine;
  Scratch& FScratch;
  HFONT FFont;
  bool FOutline;
  std::string FFamily;
  Kind FKind;
  std::vector<WCRANGE> FRanges;  // by wcLow
};

// An outline glyph rasterised monochrome carries its own advance; GDI's character widths may be
// those of the antialiased layout instead (Wine's are). A bitmap face has only the widths, which
// count a synthesised bold's extra pixel.
int GdiFontEngine::Face::Advance(wchar_t ch) const {
  if (FOutline) {
    static constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    if (GetGlyphOutlineW(FScratch.dc, ch, GGO_BITMAP, &gm, 0, nullptr, &kIdentity) != GDI_ERROR)
      return gm.gmCellIncX;
  }
  INT width = 0;
  return GetCharWidth32W(FScratch.dc, ch, ch, &width) ? width : 0;
}

// The glyph is drawn alone in the cell's rows, with room on either side for ink beyond its
// advance; the canvas clips to the cell, so nothing above or below it is kept.
std::optional<int> GdiFontEngine::Face::Render(char32_t c) {
  // The code page's characters are drawn as the classic face has them, its stand-in included.
  if (!ToWindows1252(c) && !Has(c)) return std::nullopt;
  const Selected font(FScratch.dc, FFont);
  const wchar_t ch = wchar_t(c);
  const int advance = Advance(ch);
  const int margin = Height();
  const int width = std::max(advance, 0) + 2 * margin;
  if (!FScratch.Clear(width, Height())) return advance;
  const RECT clip{0, 0, width, Height()};
  if (!ExtTextOutW(FScratch.dc, margin, 0, ETO_CLIPPED, &clip, &ch, 1, nullptr)) return advance;
  GdiFlush();
  const auto ink = [](std::uint32_t pixel) { return ((pixel >> 8) & 0xFF) < 0x80; };
  for (int y = 0; y < Height(); ++y) {
    const std::uint32_t* row = FScratch.Row(y);
    for (int x = 0; x < width;) {
      if (!ink(row[x])) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && ink(row[x])) ++x;
      Ink(y, start - margin, x - margin);
    }
  }
  return advance;
}

FontEngine& FontEngine::Default() {
  static GdiFontEngine engine;
  return engine;
}

GdiFontEngine::GdiFontEngine() : FScratch(std::make_unique<Scratch>()) { AddDesignFace(); }

GdiFontEngine::~GdiFontEngine() = default;

FontFace* GdiFontEngine::Resolve(const std::string& name, int height, bool bold, bool italic) {
  if (!FScratch->dc) return nullptr;
  // The classic faces index their glyphs by Windows-1252 byte, so the face is asked for that set;
  // what it lacks comes from the fallbacks.
  const HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name.c_str());
  if (!font) return nullptr;
  TEXTMETRICA tm{};
  char family[LF_FACESIZE] = {};
  bool measured = false;
  {
    const Selected selected(FScratch->dc, font);
    measured = GetTextMetricsA(FScratch->dc, &tm) && GetTextFaceA(FScratch->dc, LF_FACESIZE, family) > 0;
  }
  if (!measured || tm.tmHeight <= 0) {
    DeleteObject(font);
    return nullptr;
  }
  const bool outline = (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0;
  FFaces.push_back(std::make_unique<Face>(*this, font, int(tm.tmAscent), int(tm.tmHeight), int(tm.tmOverhang),
                                          outline, family, Face::Kind{bold, italic, false}));
  return FFaces.back().get();
}

GdiFontEngine::Face* GdiFontEngine::Fallback(char32_t c, int ascent, int descent, bool bold, bool italic) {
  for (const wchar_t* family : kFallbackFamilies) {
    Face* face = Fitted(family, ascent, descent, bold, italic);
    if (face && face->Has(c)) return face;
  }
  return nullptr;
}

GdiFontEngine::Face* GdiFontEngine::Fitted(const wchar_t* family, int ascent, int descent, bool bold, bool italic) {
  const auto key = std::make_tuple(family, ascent, descent, bold, italic);
  if (const auto it = FFitted.find(key); it != FFitted.end()) return it->second;
  Face*& fitted = FFitted[key];
  // A positive height asks for the cell; the face's own split of it may still overflow one side.
  for (int cell = ascent + descent; cell > 0 && !fitted; --cell) {
    const HFONT font = CreateFontW(cell, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, family);
    if (!font) return nullptr;
    TEXTMETRICW tm{};
    wchar_t chosen[LF_FACESIZE] = {};
    bool measured = false;
    {
      const Selected selected(FScratch->dc, font);
      measured = GetTextMetricsW(FScratch->dc, &tm) && GetTextFaceW(FScratch->dc, LF_FACESIZE, chosen) > 0;
    }
    // The font mapper stands in another face for one the system lacks.
    if (!measured || lstrcmpiW(chosen, family) != 0) {
      DeleteObject(font);
      return nullptr;
    }
    if (tm.tmAscent > ascent || tm.tmDescent > descent) {
      DeleteObject(font);
      continue;
    }
    const bool outline = (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0;
    std::string name;  // one of the names above, none of which needs more than 16 bits a character
    for (const wchar_t* c = chosen; *c; ++c) AppendUtf8(name, char32_t(*c));
    FFaces.push_back(std::make_unique<Face>(*this, font, int(tm.tmAscent), int(tm.tmHeight), int(tm.tmOverhang),
                                            outline, name, Face::Kind{bold, italic, true}));
    fitted = FFaces.back().get();
  }
  return fitted;
}
