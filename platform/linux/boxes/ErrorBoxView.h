#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Rect.h"
#include "gfx/Surface.h"

// The error box as the program draws it, in the classic look: an error icon (a warning icon for
// the notice box), the message
// (wrapped at word boundaries to at most MaxTextWidth, and at each line break), and a default
// OK button below, centred, with the buttons `others` names before it in one row. The box is sized
// to the text and the row.
class ErrorBoxView {
 public:
  static constexpr int MaxTextWidth = 400;

  enum class Icon { Error, Warning };

  ErrorBoxView(std::string_view title, std::string_view message, Icon icon = Icon::Error,
               std::vector<std::string> others = {});

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  Rect IconRect() const { return FIcon; }
  Rect TextRect() const { return FText; }
  Rect OkButton() const { return FButton; }
  // The other buttons, in the order given, and the one drawn pushed in (-1: none).
  const std::vector<Rect>& OtherButtons() const { return FOthers; }
  int PressedOther = -1;
  const std::vector<std::string>& Lines() const { return FLines; }

  // The button drawn pushed in, while the mouse or the space bar holds it.
  bool Pressed = false;

  // Paints the whole box; the surface must be Width() x Height().
  void Paint(Surface& surface) const;

 private:
  Icon FIconKind;
  std::vector<std::string> FLines;
  int FLineHeight = 0;
  int FWidth = 0;
  int FHeight = 0;
  Rect FIcon;
  Rect FText;
  Rect FButton;
  std::vector<std::string> FOtherCaptions;
  std::vector<Rect> FOthers;
};
