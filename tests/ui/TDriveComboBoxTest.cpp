#include "ui/TDriveComboBox.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/ui/UiHost.h"
#include "ui/TPanel.h"

namespace {

struct SourceGuard {
  explicit SourceGuard(DriveSource* source) { TDriveComboBox::DefaultSource = source; }
  ~SourceGuard() { TDriveComboBox::DefaultSource = nullptr; }
};

TableDriveSource ThreeDrives() {
  TableDriveSource s;
  s.drives = {{'C', TDriveType::dtFixed, "c: /"},
              {'D', TDriveType::dtFixed, "d: /mnt/data"},
              {'E', TDriveType::dtCDROM, "e: /media/cdrom"}};
  s.current = 'D';
  return s;
}

TEST(TDriveComboBox, StartsOnTheCurrentDrive) {
  TableDriveSource source = ThreeDrives();
  SourceGuard guard(&source);
  TDriveComboBox box(nullptr);
  EXPECT_EQ(box.Drive(), 'D');
  source.current = 0;
  TDriveComboBox none(nullptr);
  EXPECT_EQ(none.Drive(), 0);
}

TEST(TDriveComboBox, SelectsByLetterInEitherCaseAndKeepsTheSelectionForAnUnknownLetter) {
  struct Case {
    const char* letters;
    char selected;
  };
  for (const Case c : {Case{"c", 'C'}, {"C", 'C'}, {"e", 'E'}, {"q", 'D'}, {"cq", 'C'}, {"c3", 'C'}, {"ED", 'D'}}) {
    TableDriveSource source = ThreeDrives();
    SourceGuard guard(&source);
    TDriveComboBox box(nullptr);
    for (const char* l = c.letters; *l; ++l) box.SetDrive(*l);
    EXPECT_EQ(box.Drive(), c.selected) << c.letters;
    EXPECT_EQ(box.Items().size(), 3u) << c.letters;
  }
}

// The classic list is made once; ours looks the letter up again when it is selected, so a
// drive mounted later, or a letter another filesystem took over, shows its own name.
TEST(TDriveComboBox, ASelectionLooksTheLetterUpAfresh) {
  TableDriveSource source = ThreeDrives();
  SourceGuard guard(&source);
  TDriveComboBox box(nullptr);

  source.drives.push_back({'F', TDriveType::dtRemovable, "f: /media/usb"});
  ++source.generation;
  box.SetDrive('f');
  EXPECT_EQ(box.Drive(), 'F');
  EXPECT_EQ(box.Items()[std::size_t(box.ItemIndex())].Name, "f: /media/usb");

  source.drives[1] = {'D', TDriveType::dtNetwork, "d: /net/share"};
  ++source.generation;
  box.SetDrive('C');
  box.SetDrive('d');
  EXPECT_EQ(box.Items()[std::size_t(box.ItemIndex())].Name, "d: /net/share");
  EXPECT_EQ(box.Items()[std::size_t(box.ItemIndex())].Type, TDriveType::dtNetwork);

  source.drives.erase(source.drives.begin() + 2);  // E is gone: its entry stays
  ++source.generation;
  box.SetDrive('E');
  EXPECT_EQ(box.Drive(), 'E');
  EXPECT_EQ(box.Items().size(), 4u);
}

// A survey selects a drive in every panel each pass: the list is asked for only when it changed.
TEST(TDriveComboBox, AsksForTheListOnlyWhenItMayHaveChanged) {
  TableDriveSource source = ThreeDrives();
  SourceGuard guard(&source);
  TDriveComboBox box(nullptr);
  const int made = source.lists;
  for (int pass = 0; pass < 3; ++pass)
    for (char letter : {'C', 'D', 'E'}) box.SetDrive(letter);
  EXPECT_EQ(source.lists, made);
  box.SetDrive('F');  // a letter it has no entry for is looked up
  EXPECT_EQ(source.lists, made + 1);
  ++source.generation;
  box.SetDrive('C');
  EXPECT_EQ(source.lists, made + 2);
}

// In the drive panel only a 108 x 15 view of the field shows: nothing of the frame or the button
// reaches into it, and it holds the icon and the name.
TEST(TDriveComboBox, TheClipPanelShowsTheFieldOnly) {
  TableDriveSource source = ThreeDrives();
  SourceGuard guard(&source);
  for (const TDriveType type : {TDriveType::dtFixed, TDriveType::dtRemovable, TDriveType::dtNetwork,
                                TDriveType::dtCDROM, TDriveType::dtRAM}) {
    source.drives[2].Type = type;
    UiHost host{108, 15};
    auto* clip = new TPanel(&host.form);
    clip->SetBounds(0, 0, 108, 15);
    clip->SetBevelOuter(bvNone);
    clip->SetCaption("z");
    clip->SetParent(&host.form);
    auto* box = new TDriveComboBox(&host.form);
    box->SetBounds(-2, -2, 129, 19);
    box->SetEnabled(false);
    box->SetCtl3D(false);
    box->SetColor(clBtnFace);
    box->SetParent(clip);
    box->SetDrive('E');
    const Surface& s = host.Paint();
    int icon = 0, ink = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 108; ++x) {
        const Pixel p = s.at(x, y);
        const bool edge = x == 0 || x == 107 || y == 0 || y == 14;
        if (edge) {
          EXPECT_EQ(p, ToPixel(clBtnFace)) << x << "," << y;
        }
        if (x < 20) icon += p != ToPixel(clBtnFace);
        if (x >= 22) ink += p == ToPixel(clWindowText);
      }
    EXPECT_GT(icon, 20) << int(type);
    EXPECT_GT(ink, 40) << int(type);
  }
}

}  // namespace
