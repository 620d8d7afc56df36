#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/TCustomGroupBox.h"

enum TVelmarGroupBxStyle : std::uint8_t {
  stCaptionOnTop,
  stCaptionOnBottom,
  stCaptionThickBottom,
  stCaptionThickTop,
};

enum TVelmarGroupBxDrawStyle : std::uint8_t { dsFlickerFree, dsStandard };

// A container that draws a 3-D frame and a one-line caption in one of four styles, covering
// every pixel itself. Its colour, font and caption are its own, held apart from the base's
// Color(), Font() and Caption(): children with ParentColor or ParentFont take the base's values,
// and the base's caption stays empty.
class TVelmarGroupBx : public TCustomGroupBox {
 public:
  explicit TVelmarGroupBx(TComponent* owner);

  TAlignment Alignment() const { return FAlignment; }
  TColor BorderHighlightColor() const { return FBorderHighlightColor; }
  TColor BorderShadowColor() const { return FBorderShadowColor; }
  const std::string& BoxCaption() const { return FCaption; }
  TColor BoxColor() const { return FColor; }
  // Setting an attribute of this font repaints the box.
  TFont& BoxFont() { return FFont; }
  const TFont& BoxFont() const { return FFont; }
  TVelmarGroupBxDrawStyle DrawStyle() const { return FDrawStyle; }
  TVelmarGroupBxStyle Style() const { return FStyle; }
  TColor ThickColor() const { return FThickColor; }
  const std::string& Version() const { return FVersion; }

  // Each write asks for a repaint, except where said.
  void SetAlignment(TAlignment alignment);
  void SetBorderHighlightColor(TColor color);
  void SetBorderShadowColor(TColor color);
  void SetBoxCaption(std::string caption);
  // Also clears the base's ParentColor; the base's colour itself stays.
  void SetBoxColor(TColor color);
  // Copies every attribute.
  void SetBoxFont(const TFont& font);
  // No repaint: the next paint that something else causes uses the new mode.
  void SetDrawStyle(TVelmarGroupBxDrawStyle drawStyle) { FDrawStyle = drawStyle; }
  void SetStyle(TVelmarGroupBxStyle style);
  void SetThickColor(TColor color);
  // Accepted and without effect.
  void SetVersion(std::string_view) {}

  void Paint(TCanvas& canvas) override;

 protected:
  // The paint covers every pixel, so nothing is erased first.
  bool EraseBackground(TCanvas&) override { return false; }
  std::string AccText() const override { return FCaption; }

 private:
  void PaintOn(TCanvas& canvas);

  TColor FColor = clBtnFace;
  TColor FThickColor = clGray;
  TColor FBorderHighlightColor = clBtnHighlight;
  TColor FBorderShadowColor = clBtnShadow;
  TAlignment FAlignment = taCenter;
  TFont FFont;
  TVelmarGroupBxStyle FStyle = stCaptionThickTop;
  TVelmarGroupBxDrawStyle FDrawStyle = dsFlickerFree;
  std::string FCaption = "TVelmarGroupBx";
  std::string FVersion = "1.30";
};
