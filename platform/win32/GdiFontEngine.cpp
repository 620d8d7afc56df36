#include "platform/win32/GdiFontEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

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
  Face(Scratch& scratch, HFONT font, const TEXTMETRICA& tm, std::string family)
      : FontFace(int(tm.tmAscent), int(tm.tmHeight), int(tm.tmOverhang)),
        FScratch(scratch),
        FFont(font),
        FOutline((tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0),
        FFamily(std::move(family)) {}
  ~Face() override { DeleteObject(FFont); }

  std::string Family() const override { return FFamily; }

 private:
  std::optional<int> Render(char32_t c) override;
  int Advance(wchar_t ch) const;

  Scratch& FScratch;
  HFONT FFont;
  bool FOutline;
  std::string FFamily;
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
  if (c > 0xFFFF) return std::nullopt;
  const Selected font(FScratch.dc, FFont);
  const wchar_t ch = wchar_t(c);
  // The code page's characters are drawn as the face has them, its stand-in included.
  WORD index = 0;
  if (!ToWindows1252(c) && GetGlyphIndicesW(FScratch.dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
      index == 0xFFFF)
    return std::nullopt;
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
  // The classic faces index their glyphs by Windows-1252 byte, so the face is asked for that set.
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
  FFaces.push_back(std::make_unique<Face>(*FScratch, font, tm, family));
  return FFaces.back().get();
}
