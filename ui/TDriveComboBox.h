#pragma once
#include <vector>

#include "ui/DriveSource.h"
#include "ui/TWinControl.h"

// The classic drive combo box, closed: a 2-px frame, the selected drive's icon and name in the
// field, the drop-down button at the right. It has no drop-down list: the program only selects
// drives through SetDrive.
class TDriveComboBox : public TWinControl {
 public:
  // Where new combo boxes take their list from; set before the form is made.
  static DriveSource* DefaultSource;
  static constexpr int ButtonWidth = 17;

  // Takes the list from DefaultSource and selects its current drive.
  explicit TDriveComboBox(TComponent* owner);

  // The selected drive's letter (upper case), or 0 when nothing is selected.
  char Drive() const;
  // Selects the first entry whose text begins with the letter (either case) and a colon; when
  // there is none, the selection stays.
  void SetDrive(char letter);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);

  const std::vector<TDriveItem>& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  // Client coordinates: the selection field and the button beside it.
  Rect FieldRect() const;
  Rect ButtonRect() const;

  Rect ClientArea() const override;
  void Paint(TCanvas& canvas) override;
  TAccRole AccRole() const override { return TAccRole::arComboBox; }

 protected:
  void PaintNonClient(TCanvas& canvas) override;
  bool EraseBackground(TCanvas&) override { return false; }
  std::string AccText() const override { return FItemIndex < 0 ? std::string() : FItems[std::size_t(FItemIndex)].Name; }

 private:
  // Brings the entries in line with the source when its list may have changed or the letter has
  // no entry.
  void Refresh(char letter);

  DriveSource* FSource;
  unsigned FGeneration = 0;  // of the source, when the entries were last brought in line
  std::vector<TDriveItem> FItems;
  int FItemIndex = -1;
  bool FCtl3D = true;
};
