#pragma once
#include "ui/TWinControl.h"

// The classic progress bar: a static edge, a face-coloured margin, and a row of highlight-coloured
// blocks, each two thirds as wide as the client height, 2 px apart; whole blocks only.
class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);

  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Step() const { return FStep; }
  void SetStep(int value) { FStep = value; }  // no repaint: nothing shows it
  int Position() const { return FPosition; }
  // Clamped into Min..Max.
  void SetPosition(int value);
  void StepIt() { SetPosition(FPosition + FStep); }

  int BlockWidth() const;
  static constexpr int BlockGap = 2;
  // Where the blocks end (client coordinates).
  int FillEnd() const;

  Rect ClientArea() const override;
  void Paint(TCanvas& canvas) override;
  TAccRole AccRole() const override { return TAccRole::arProgressBar; }
  std::optional<TAccValue> AccValue() const override { return TAccValue{FMin, FMax, FPosition}; }

 protected:
  void PaintNonClient(TCanvas& canvas) override;
  bool EraseBackground(TCanvas&) override { return false; }

 private:
  Rect BlockArea() const;

  int FMin = 0;
  int FMax = 100;
  int FStep = 10;
  int FPosition = 0;
};
