#pragma once
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/TCanvas.h"

// The window's texts, in the faces the window draws them with, as pictures: what the FreeType
// engine draws on Linux, which the GDI engine must draw alike under Wine. The pictures kept in
// TextPictures.inc are pinned on Linux by FreeTypeFontEngineTest, which writes them afresh
// into the build folder when they no longer match.
namespace text_pictures {

constexpr std::string_view kPinned =
#include "tests/support/TextPictures.inc"
    ;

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
  // A drive's name may hold any byte the face draws.
  for (int first = 0x20; first < 0x100; first += 0x20) {
    std::string bytes;
    for (int b = first; b < first + 0x20; ++b) bytes += char(b);
    cases.push_back({"MS Sans Serif", -11, 0, bytes});
  }
  return cases;
}

// The face, size, style and text, the text quoted with \xHH for each byte outside printable ASCII.
inline std::string Label(const Case& c) {
  std::string label = std::string(c.face) + " " + std::to_string(c.height);
  label += c.style & fsBold ? " bold \"" : " regular \"";
  for (const char ch : c.text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b >= 0x7F || ch == '"' || ch == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      label += hex;
    } else {
      label += ch;
    }
  }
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
