/*
 * Prints the gradient strip's palette as text, one line of index, red, green and blue per entry.
 * The strip has no owner and is not painted.
 */
#include <cstdio>

#include "controls/TVelmarGradientFill.h"
#include "tools/Args.h"
#include "tools/Commands.h"
#include "tools/Printable.h"

int PaletteCommand(const std::vector<std::string>& args) {
  ArgReader a("palette", args, {"--colors", "--direction", "--start", "--end"});
  const StripOptions options(a);
  if (!a.Positional().empty()) a.Fail("unexpected argument " + Quoted(a.Positional().front()));
  if (!a.Error().empty()) return a.Refuse();

  TVelmarGradientFill strip(nullptr);
  options.WriteTo(strip);
  // The bound is inclusive: Colors() of 4 gives five lines, 0 to 4.
  for (int i = 0; i <= strip.Colors(); ++i) {
    const TColor c = strip.Palette(i);
    std::printf("%d %d %d %d\n", i, GetRValue(c), GetGValue(c), GetBValue(c));
  }
  return 0;
}
