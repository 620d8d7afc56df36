#pragma once
#include "ui/TWinControl.h"

// The classic panel: an optional border outside the client area, then the outer bevel, then the
// inner bevel inside it, the face in Color, and the caption centred on what is left.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);

  Rect ClientArea() const override;
  void Paint(TCanvas& canvas) override;
  TAccRole AccRole() const override { return TAccRole::arGrouping; }

 protected:
  void PaintNonClient(TCanvas& canvas) override;
  bool EraseBackground(TCanvas&) override { return false; }

 private:
  // The border changed the client area: the children move with it.
  void BorderChanged();

  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  TBorderStyle FBorderStyle = bsNone;
  bool FCtl3D = true;
  TAlignment FAlignment = taCenter;
};
