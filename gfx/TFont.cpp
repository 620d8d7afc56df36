/*
 * Stores a font's attributes and calls OnChange, if set, after each setter has stored its value,
 * even when that value is the same as before.
 */
#include "gfx/TFont.h"

#include <utility>

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(std::string name) {
  FName = std::move(name);
  Changed();
}

void TFont::SetHeight(int height) {
  FHeight = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  FColor = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  FStyle = style;
  Changed();
}

void TFont::SetCharset(int charset) {
  FCharset = charset;
  Changed();
}

// Notifies once, after the last field, so a listener never sees a half-copied font; OnChange
// itself is not copied.
void TFont::Assign(const TFont& source) {
  FName = source.FName;
  FHeight = source.FHeight;
  FColor = source.FColor;
  FStyle = source.FStyle;
  FCharset = source.FCharset;
  Changed();
}

bool TFont::SameAs(const TFont& o) const {
  return FName == o.FName && FHeight == o.FHeight && FColor == o.FColor && FStyle == o.FStyle &&
         FCharset == o.FCharset;
}
