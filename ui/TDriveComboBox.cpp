#include "ui/TDriveComboBox.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "ui/DriveIcons.h"
#include "ui/Frames.h"

DriveSource* TDriveComboBox::DefaultSource = nullptr;

namespace {

char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool NamesDrive(const TDriveItem& item, char upper) {
  return item.Name.size() >= 2 && Upper(item.Name[0]) == upper && item.Name[1] == ':';
}

// The entries are kept sorted and looked up by their letters.
[[maybe_unused]] bool UpperCaseLetters(const std::vector<TDriveItem>& items) {
  return std::all_of(items.begin(), items.end(),
                     [](const auto& item) { return item.Letter >= 'A' && item.Letter <= 'Z'; });
}

}  // namespace

TDriveComboBox::TDriveComboBox(TComponent* owner) : TWinControl(owner), FSource(DefaultSource) {
  SetBounds(0, 0, 145, 19);
  SetColor(clWindow);
  if (!FSource) return;
  FGeneration = FSource->Generation();
  FItems = FSource->Drives();
  assert(UpperCaseLetters(FItems) && "a drive source gives upper-case letters");
  std::sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a.Letter < b.Letter; });
  if (const char current = FSource->CurrentDrive()) SetDrive(current);
}

char TDriveComboBox::Drive() const { return FItemIndex < 0 ? 0 : FItems[std::size_t(FItemIndex)].Letter; }

void TDriveComboBox::SetDrive(char letter) {
  const char upper = Upper(letter);
  AccNotify(TAccChange::acName);
  Refresh(upper);
  if (FItemIndex >= 0 && NamesDrive(FItems[std::size_t(FItemIndex)], upper)) return;
  const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& item) { return NamesDrive(item, upper); });
  if (it == FItems.end()) return;
  FItemIndex = int(it - FItems.begin());
  Invalidate();
}

// Our one departure from the classic list, which is made once: on Linux mounts come and go, so
// a letter that is mounted later, or that another filesystem has taken since, would show no
// entry or the old filesystem's name. So whenever the source's list may have changed, or a letter
// has no entry yet, the entries are brought in line with it: new letters added, changed ones
// renamed; a letter the source no longer has keeps its old entry.
void TDriveComboBox::Refresh(char upper) {
  if (!FSource) return;
  const unsigned generation = FSource->Generation();
  const bool known = std::any_of(FItems.begin(), FItems.end(), [&](const auto& item) { return item.Letter == upper; });
  if (generation == FGeneration && known) return;
  FGeneration = generation;
  const std::vector<TDriveItem> drives = FSource->Drives();
  assert(UpperCaseLetters(drives) && "a drive source gives upper-case letters");
  for (TDriveItem fresh : drives) {
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), fresh.Letter,
                                     [](const TDriveItem& item, char l) { return item.Letter < l; });
    const int index = int(at - FItems.begin());
    if (at == FItems.end() || at->Letter != fresh.Letter) {
      FItems.insert(at, std::move(fresh));
      if (FItemIndex >= index) ++FItemIndex;
    } else if (at->Name != fresh.Name || at->Type != fresh.Type) {
      *at = std::move(fresh);
      if (index == FItemIndex) Invalidate();
    }
  }
}

void TDriveComboBox::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  Invalidate();
}

Rect TDriveComboBox::ClientArea() const {
  return {2, 2, std::max(2, Width() - 2), std::max(2, Height() - 2)};
}

Rect TDriveComboBox::FieldRect() const {
  const Rect c = ClientRect();
  return {c.left, c.top, std::max(c.left, c.right - ButtonWidth), c.bottom};
}

Rect TDriveComboBox::ButtonRect() const {
  const Rect c = ClientRect();
  return {FieldRect().right, c.top, c.right, c.bottom};
}

// Without 3-D look the frame is a black line with a line of the field colour inside it, so the
// field keeps its place.
void TDriveComboBox::PaintNonClient(TCanvas& canvas) {
  const Rect all{0, 0, Width(), Height()};
  if (FCtl3D) {
    DrawEdge(canvas, all, TEdge::Sunken);
    return;
  }
  const Rect inside = DrawEdge(canvas, all, TEdge::Flat);
  Frame3D(canvas, inside, Color(), Color(), 1);
}

void TDriveComboBox::Paint(TCanvas& canvas) {
  const Rect field = FieldRect();
  canvas.Brush.Color = Color();
  canvas.FillRect(field);
  const Rect button = ButtonRect();
  DrawButtonFace(canvas, button, false);
  DrawArrow(canvas, button, TArrow::Down, Enabled());
  if (FItemIndex < 0) return;

  // The entry as the classic owner-drawn drive list lays it out, one pixel inside the field:
  // the icon 2 px in, the text 6 px after the icon.
  const TDriveItem& item = FItems[std::size_t(FItemIndex)];
  const Rect r{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
  const ScopedClip clip(canvas, r);
  DrawDriveIcon(canvas, r.left + 2, (r.top + r.bottom - 16) / 2, item.Type);
  canvas.Font.Assign(Font());
  canvas.Brush.Style = bsClear;
  canvas.TextOut(r.left + 16 + 6, (r.top + r.bottom - canvas.TextHeight(item.Name)) / 2, item.Name);
}
