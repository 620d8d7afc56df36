#pragma once
#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/TForm.h"

// What a window shows at scale n (120ths) of the surface its form drew: at a whole scale the form
// draws design pixels and every one shows as a block; at any other the surface is the picture.
inline Surface ShownAt(const Surface& drawn, int n) { return ScaleSurface(drawn, Blocks(n)); }

// A form with no display whose client area is the picture a sub-command writes, at scale n; controls
// put on it are painted by the form, as in the program.
class HeadlessForm {
 public:
  HeadlessForm(int clientWidth, int clientHeight, int n = kScaleUnit) : FScale(n) {
    FBackend.SetDrawScale(DrawScale(n));
    FForm.SetClientWidth(clientWidth);
    FForm.SetClientHeight(clientHeight);
  }
  TForm& Form() { return FForm; }
  Surface Paint() {
    FForm.HandleNeeded();
    FForm.PaintAll();
    return ShownAt(FForm.surface(), FScale);
  }

 private:
  int FScale;
  HeadlessBackend FBackend;
  TForm FForm{nullptr, &FBackend};
};
