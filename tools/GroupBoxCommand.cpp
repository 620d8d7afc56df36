/*
 * Paints one group box on a headless form, writes the picture, then prints two text measurements
 * on stdout. Options are parsed into optionals before the box exists, and only those that hold a
 * value reach a setter, so the control's own defaults stand for the rest.
 */
#include <cstdio>

#include "controls/TVelmarGroupBx.h"
#include "tools/Args.h"
#include "tools/Commands.h"
#include "tools/HeadlessForm.h"

int GroupBoxCommand(const std::vector<std::string>& args) {
  ArgReader a("groupbox", args,
              {"--width", "--height", "--style", "--alignment", "--caption", "--color", "--thick-color",
               "--highlight", "--shadow", "--draw-style", "--scale"});
  a.Require("--width");
  a.Require("--height");
  const auto width = a.Int("--width", 1, kMaxSide);
  const auto height = a.Int("--height", 1, kMaxSide);
  const auto style = a.Name("--style", kGroupBxStyleNames);
  const auto alignment = a.Name("--alignment", kAlignmentNames);
  const auto caption = a.Text("--caption");
  const auto color = a.Color("--color");
  const auto thickColor = a.Color("--thick-color");
  const auto highlight = a.Color("--highlight");
  const auto shadow = a.Color("--shadow");
  const auto drawStyle = a.Name("--draw-style", kDrawStyleNames);
  const int scale = a.Scale("--scale").value_or(kScaleUnit);
  if (a.Positional().size() != 1) a.Fail("expects one output file, OUT.png");
  if (!a.Error().empty()) return a.Refuse();

  // The box fills the client area of its form.
  HeadlessForm picture(*width, *height, scale);
  auto* box = new TVelmarGroupBx(&picture.Form());
  box->SetParent(&picture.Form());
  box->SetBounds(0, 0, *width, *height);
  // Set on the box itself, since the same font is copied for the measurements after painting.
  box->BoxFont().SetName("MS Sans Serif");
  box->BoxFont().SetHeight(-11);
  if (style) box->SetStyle(*style);
  if (alignment) box->SetAlignment(*alignment);
  if (caption) box->SetBoxCaption(*caption);
  if (color) box->SetBoxColor(*color);
  if (thickColor) box->SetThickColor(*thickColor);
  if (highlight) box->SetBorderHighlightColor(*highlight);
  if (shadow) box->SetBorderShadowColor(*shadow);
  if (drawStyle) box->SetDrawStyle(*drawStyle);

  // A nonzero status ends the run here, so the measurement line appears only once the picture has
  // been written.
  if (const int status = a.WritePicture(a.Positional().front(), picture.Paint())) return status;
  TCanvas measure;
  measure.Font.Assign(box->BoxFont());
  // T is the height of "A" and TW the width of the caption, both in the box's font. The caption is
  // read back from the box, so without --caption the width is that of whatever caption the control
  // starts with.
  std::printf("T=%d TW=%d\n", measure.TextHeight("A"), measure.TextWidth(box->BoxCaption()));
  return 0;
}
