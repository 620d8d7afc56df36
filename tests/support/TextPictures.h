#pragma once
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/FontEngine.h"
#include "gfx/TCanvas.h"
#include "gfx/Utf8.h"
#include "gfx/Windows1252.h"

// The window's texts, in the faces the window draws them with, as pictures: what the FreeType
// engine draws on Linux, which the GDI engine must draw alike under Wine. The pictures kept in
// TextPictures.inc are pinned on Linux by FreeTypeFontEngineTest, which writes them afresh
// into the build folder when they no longer match.
namespace text_pictures {

constexpr std::string_view kPinned =
#include "tests/support/TextPictures.inc"
    ;

// The font files the pictures were drawn from (Debian 12's fonts-wine 8.0 and fonts-liberation
// 1.07), FreeType's version then, and each face's ascent. Other files draw other glyph shapes,
// another FreeType may move a pixel: the pictures hold only for these, and elsewhere the texts are
// held to what the window's layout takes from them (see LayoutFaults).
struct PinnedFile {
  const char* face;
  TFontStyles style;
  const char* file;
  const char* sha256;
  int ascent;
};
constexpr PinnedFile kPinnedFiles[] = {
    {"MS Sans Serif", 0, "sserife.fon", "cc9359d812d2cf98be82af39f837fc8785862b0d78690922abb11a649ef8d4e6", 11},
    {"MS Sans Serif", fsBold, "sserife.fon", "cc9359d812d2cf98be82af39f837fc8785862b0d78690922abb11a649ef8d4e6", 11},
    {"Arial", fsBold, "LiberationSans-Bold.ttf", "361c61b82d575c5c35fd9157fda8b0194bcfcd0d88ea8521a4fb5dd53d33dddc",
     11},
};
constexpr const char* kPinnedFreeType = "2.12.1";

struct Case {
  const char* face;
  int height;
  TFontStyles style;
  std::string text;
};

inline std::vector<Case> Cases() {
  static constexpr const char* kTexts[] = {
      "26 Drives", "MB Total", "MB Free", "11232", "System Statistics:", "Drive: ", "Size:", "Free:",
      "Used:", "0 MB", "0123456789", "0%", "37%", "100%", "Every 5 s, or click the header to refresh"};
  struct Font {
    const char* face;
    int height;
    TFontStyles style;
  };
  std::vector<Case> cases;
  const Font fonts[] = {{"MS Sans Serif", -11, 0}, {"MS Sans Serif", -11, fsBold}, {"Arial", -12, fsBold}};
  for (const Font& f : fonts) {
    for (const char* text : kTexts) cases.push_back({f.face, f.height, f.style, text});
  }
  // A drive's name may hold any character of the face's code page.
  for (int first = 0x20; first < 0x100; first += 0x20) {
    std::string text;
    for (int b = first; b < first + 0x20; ++b) AppendUtf8(text, FromWindows1252(static_cast<unsigned char>(b)));
    cases.push_back({"MS Sans Serif", -11, 0, text});
  }
  return cases;
}

inline const PinnedFile* FileOf(const Case& c) {
  for (const PinnedFile& f : kPinnedFiles)
    if (std::string_view(f.face) == c.face && f.style == c.style) return &f;
  return nullptr;
}

// The face, size, style and text, the text quoted with \xHH for each character outside printable
// ASCII that Windows-1252 has (its byte there), \u{H...} for any other.
inline std::string Label(const Case& c) {
  std::string label = std::string(c.face) + " " + std::to_string(c.height);
  label += c.style & fsBold ? " bold \"" : " regular \"";
  ForEachChar(c.text, [&](char32_t ch) {
    const std::optional<unsigned char> byte = ToWindows1252(ch);
    char hex[16];
    if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\')
      label += char(ch);
    else if (byte)
      std::snprintf(hex, sizeof hex, "\\x%02X", *byte), label += hex;
    else
      std::snprintf(hex, sizeof hex, "\\u{%X}", unsigned(ch)), label += hex;
  });
  return label + "\"";
}

// The text's cell as drawn by the engine linked in: its size, then a row of '#' (ink) and '.' each.
inline std::string Picture(const Case& c) {
  TCanvas measure;
  measure.Font.SetName(c.face);
  measure.Font.SetHeight(c.height);
  measure.Font.SetStyle(c.style);
  const int width = measure.TextWidth(c.text), height = measure.TextHeight(c.text);
  std::string picture = std::to_string(width) + "x" + std::to_string(height) + "\n";
  if (width <= 0 || height <= 0) return picture;
  Surface surface(width, height, ToPixel(clWhite));
  TCanvas canvas(&surface);
  canvas.Font.Assign(measure.Font);
  canvas.Font.SetColor(clBlack);
  canvas.TextOut(0, 0, c.text);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture += surface.at(x, y) == ToPixel(clBlack) ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

// What the window's layout takes from a face for a text: the text's cell (the advances and the cell
// height) as pinned, but for the rounding of the advances, the face's ascent as pinned, some ink, and each glyph's ink inside its own
// cell, from the pen position to the next. Empty when all hold; otherwise what did not.
inline std::string LayoutFaults(const Case& c, const std::string& pinnedPicture) {
  TFont font;
  font.SetName(c.face);
  font.SetHeight(c.height);
  font.SetStyle(c.style);
  FontFace* face = FontEngine::Default().Face(font);
  if (!face) return "no face";
  std::string faults;
  const std::string picture = Picture(c);
  const std::string size = picture.substr(0, picture.find('\n'));
  const std::string pinnedSize = pinnedPicture.substr(0, pinnedPicture.find('\n'));
  // Another file's hinting may round an advance the other way (Liberation 2.x draws "v" and "y"
  // of bold 12-pixel Arial one pixel narrower than 1.07): a pixel in eight characters at most.
  const int width = std::stoi(size), pinnedWidth = std::stoi(pinnedSize);
  int chars = 0;
  ForEachChar(c.text, [&](char32_t) { ++chars; });
  const int slack = std::max(1, chars / 8);
  if (size.substr(size.find('x')) != pinnedSize.substr(pinnedSize.find('x')) || std::abs(width - pinnedWidth) > slack)
    faults += "cell " + size + ", pinned " + pinnedSize + "; ";
  const PinnedFile* file = FileOf(c);
  if (file && face->Ascent() != file->ascent)
    faults += "ascent " + std::to_string(face->Ascent()) + ", pinned " + std::to_string(file->ascent) + "; ";
  const bool blank = c.text.find_first_not_of(' ') == std::string::npos;
  if (!blank && picture.find('#') == std::string::npos) faults += "no ink; ";
  // A synthesised bold glyph is drawn twice, one pixel apart, and may reach one pixel further.
  const int reach = c.style & fsBold && file && std::string_view(file->file).ends_with(".fon") ? 1 : 0;
  ForEachChar(c.text, [&](char32_t ch) {
    const Glyph& g = face->glyph(ch);
    for (const GlyphRun& r : face->runs(g))
      if (r.y < 0 || r.y >= face->Height() || r.x0 < 0 || r.x1 > g.advance + reach) {
        faults += "ink of '";
        AppendUtf8(faults, ch);
        faults += "' outside its cell; ";
        break;
      }
  });
  return faults;
}

// Every case as TextPictures.inc holds it: its label, its picture, a blank line.
inline std::string Pictures() {
  std::string all;
  for (const Case& c : Cases()) all += Label(c) + "\n" + Picture(c) + "\n";
  return all;
}

// The pinned pictures by label.
inline std::map<std::string, std::string> Pinned() {
  std::map<std::string, std::string> pictures;
  std::string_view rest = kPinned;
  while (!rest.empty()) {
    if (rest.front() == '\n') {
      rest.remove_prefix(1);
      continue;
    }
    std::size_t end = rest.find("\n\n");
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view block = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 2, rest.size()));
    const std::size_t eol = block.find('\n');
    if (eol == std::string_view::npos) continue;
    pictures[std::string(block.substr(0, eol))] = std::string(block.substr(eol + 1)) + "\n";
  }
  return pictures;
}

}  // namespace text_pictures
