#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "gfx/Color.h"

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;  // a set of TFontStyle bits

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

// A font description. Every attribute write that changes nothing still counts as a change, as
// a form definition expects; OnChange fires after each.
class TFont {
 public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  const std::string& Name() const { return FName; }
  int Height() const { return FHeight; }
  TColor Color() const { return FColor; }
  TFontStyles Style() const { return FStyle; }
  int Charset() const { return FCharset; }
  bool Bold() const { return FStyle & fsBold; }

  void SetName(std::string name);
  void SetHeight(int height);
  void SetColor(TColor color);
  void SetStyle(TFontStyles style);
  void SetCharset(int charset);

  // Copies every attribute, then fires OnChange once.
  void Assign(const TFont& source);
  bool SameAs(const TFont& other) const;

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string FName = "MS Sans Serif";
  int FHeight = -11;  // negative: character height in pixels; positive: cell height
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
  int FCharset = DEFAULT_CHARSET;
};
