#pragma once
#include <cstdint>
#include <stdexcept>

#include "ui/TControl.h"

// A property write that the control refuses.
class EInvalidOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A horizontal bar gauge: the share of Progress between MinValue and MaxValue, with its whole
// percentage as text, drawn in Font.Color over the empty part and in BackColor over the bar.
class TGauge : public TGraphicControl {
 public:
  explicit TGauge(TComponent* owner);

  std::int64_t MinValue() const { return FMinValue; }
  // Refused (EInvalidOperation) above MaxValue; raises Progress to it when below it.
  void SetMinValue(std::int64_t value);
  std::int64_t MaxValue() const { return FMaxValue; }
  // Refused (EInvalidOperation) below MinValue; lowers Progress to it when above it.
  void SetMaxValue(std::int64_t value);
  std::int64_t Progress() const { return FProgress; }
  // Clamped into MinValue..MaxValue.
  void SetProgress(std::int64_t value);
  // Truncated toward zero; 0 when MaxValue equals MinValue.
  int PercentDone() const;

  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor value);
  bool ShowText() const { return FShowText; }
  void SetShowText(bool value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);

  // Within the border: the bar's area.
  Rect BarArea() const;
  // How many columns of BarArea the bar fills.
  int FillWidth() const;

  void Paint(TCanvas& canvas) override;
  TAccRole AccRole() const override { return TAccRole::arProgressBar; }
  std::optional<TAccValue> AccValue() const override { return TAccValue{FMinValue, FMaxValue, FProgress}; }

 private:
  std::int64_t FMinValue = 0;
  std::int64_t FMaxValue = 100;
  std::int64_t FProgress = 0;
  TColor FForeColor = clBlack;
  TColor FBackColor = clWhite;
  bool FShowText = true;
  TBorderStyle FBorderStyle = bsSingle;
};
