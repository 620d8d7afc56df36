#pragma once
#include "ui/TWinControl.h"

// A framed container with a caption: an etched frame whose top edge runs through the middle of
// the caption line.
class TCustomGroupBox : public TWinControl {
 public:
  explicit TCustomGroupBox(TComponent* owner);
  void Paint(TCanvas& canvas) override;
  TAccRole AccRole() const override { return TAccRole::arGrouping; }
};
