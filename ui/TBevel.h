#pragma once
#include "ui/TControl.h"

enum TBevelShape : std::uint8_t { bsBox, bsFrame };
enum TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// A drawn frame with nothing inside: what lies under it shows through.
class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle value);

  void Paint(TCanvas& canvas) override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};
