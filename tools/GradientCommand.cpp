/*
 * Parses the options, paints one gradient strip on a headless form and writes the picture to the
 * single positional argument. Every option is read before the error test, so bad input returns
 * before a form or control is built.
 */
#include <cstdio>

#include "controls/TVelmarGradientFill.h"
#include "tools/Args.h"
#include "tools/Commands.h"
#include "tools/HeadlessForm.h"

int GradientCommand(const std::vector<std::string>& args) {
  ArgReader a("gradient", args, {"--width", "--height", "--colors", "--direction", "--start", "--end", "--scale"});
  a.Require("--width");
  a.Require("--height");
  const auto width = a.Int("--width", 1, kMaxSide);
  const auto height = a.Int("--height", 1, kMaxSide);
  const StripOptions options(a);
  const int scale = a.Scale("--scale").value_or(kScaleUnit);
  if (a.Positional().size() != 1) a.Fail("expects one output file, OUT.png");
  // This return has to stay ahead of the form, because width and height are optionals that are
  // dereferenced below without a test.
  if (!a.Error().empty()) return a.Refuse();

  // The strip fills the client area of its form.
  HeadlessForm picture(*width, *height, scale);
  auto* strip = new TVelmarGradientFill(&picture.Form());
  strip->SetParent(&picture.Form());
  options.WriteTo(*strip);
  return a.WritePicture(a.Positional().front(), picture.Paint());
}
