#include <cstdio>

#include "controls/TVelmarGradientFill.h"
#include "platform/headless/HeadlessBackend.h"
#include "tools/Args.h"
#include "tools/Commands.h"
#include "ui/TForm.h"

int GradientCommand(const std::vector<std::string>& args) {
  ArgReader a("gradient", args, {"--width", "--height", "--colors", "--direction", "--start", "--end"});
  a.Require("--width");
  a.Require("--height");
  const auto width = a.Int("--width", 1, kMaxSide);
  const auto height = a.Int("--height", 1, kMaxSide);
  const StripOptions options(a);
  if (a.Positional().size() != 1) a.Fail("expects one output file, OUT.png");
  if (!a.Error().empty()) return a.Refuse();

  // The strip fills the client area of a headless form and is painted by the form.
  HeadlessBackend backend;
  TForm form(nullptr, &backend);
  form.SetClientWidth(*width);
  form.SetClientHeight(*height);
  auto* strip = new TVelmarGradientFill(&form);
  strip->SetParent(&form);
  options.WriteTo(*strip);
  form.HandleNeeded();
  form.PaintAll();

  return a.WritePicture(a.Positional().front(), form.surface());
}
