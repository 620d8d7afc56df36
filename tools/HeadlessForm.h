#pragma once
#include "platform/headless/HeadlessBackend.h"
#include "ui/TForm.h"

// A form with no display whose client area is the picture a sub-command writes; controls put on
// it are painted by the form, as in the program.
class HeadlessForm {
 public:
  HeadlessForm(int clientWidth, int clientHeight) {
    FForm.SetClientWidth(clientWidth);
    FForm.SetClientHeight(clientHeight);
  }
  TForm& Form() { return FForm; }
  const Surface& Paint() {
    FForm.HandleNeeded();
    FForm.PaintAll();
    return FForm.surface();
  }

 private:
  HeadlessBackend FBackend;
  TForm FForm{nullptr, &FBackend};
};
