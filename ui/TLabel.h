#pragma once
#include "ui/TControl.h"

// One line of text. With AutoSize the label takes the size of its text, keeping the edge its
// alignment names (the centre when centred); unless Transparent it paints Color behind the text.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

  void Paint(TCanvas& canvas) override;

 protected:
  void FontChanged() override;
  void CaptionChanged() override;

 private:
  void AdjustBounds();

  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FTransparent = false;
};
