#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Rect.h"
#include "gfx/Surface.h"

// The error box as the program draws it, in the classic look: an error icon (a warning icon for
// the notice box), the message
// (wrapped at word boundaries to at most MaxTextWidth, and at each line break), and a default
// OK button below, centred. The box is sized to the text.
class ErrorBoxView {
 public:
  static constexpr int MaxTextWidth = 400;

  enum class Icon { Error, Warning };

  ErrorBoxView(std::string_view title, std::string_view message, Icon icon = Icon::Error);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  Rect IconRect() const { return FIcon; }
  Rect TextRect() const { return FText; }
  Rect OkButton() const { return FButton; }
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
};
