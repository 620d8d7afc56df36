#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/TControl.h"

enum TVelmarFillDirection : std::uint8_t {
  fdTopToBottom,
  fdBottomToTop,
  fdOutToIn,
  fdInToOut,
  fdLeftToRight,
  fdRightToLeft,
};

// Fills its whole client area with a stepped gradient: Colors + 1 solid bands, one per palette
// entry. The palette is worked out when a property is written; a paint only fills rectangles.
class TVelmarGradientFill : public TGraphicControl {
 public:
  explicit TVelmarGradientFill(TComponent* owner);

  TColor ColorStart() const { return FColorStart; }
  TColor ColorEnd() const { return FColorEnd; }
  int Colors() const { return FColors; }
  TVelmarFillDirection FillDirection() const { return FFillDirection; }
  const std::string& Version() const { return FVersion; }

  // These three rebuild the palette and paint at once (PaintNow), even when nothing changed.
  void SetColorStart(TColor color);
  void SetColorEnd(TColor color);
  void SetFillDirection(TVelmarFillDirection direction);
  // 1..255: rebuilds the palette and asks for a repaint; any other value is ignored entirely.
  void SetColors(int colors);
  // Accepted and without effect.
  void SetVersion(std::string_view) {}

  // Entries 0..Colors() hold the gradient as resolved colours (no system colours, top byte 0).
  TColor Palette(int index) const {
    assert(index >= 0 && index <= FColors && "a palette entry past Colors()");
    return FPalette[std::size_t(index)];
  }

  void Paint(TCanvas& canvas) override;

 private:
  void BuildPalette();

  TColor FColorStart = clBlack;
  TColor FColorEnd = clBlue;
  int FColors = 255;
  std::string FVersion = "V2.00";
  std::array<TColor, 256> FPalette{};
  TVelmarFillDirection FFillDirection = fdTopToBottom;
};
