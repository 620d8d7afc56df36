// A small window with one of each stock control. Every write repaints what it changes: after a
// round of writes the presented picture equals a full repaint. With QUENLOW_UI_SHOWCASE set to a
// file name, the picture is written there as PNG, for people to look at.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "gfx/Png.h"
#include "tests/ui/UiHost.h"
#include "ui/TBevel.h"
#include "ui/TDriveComboBox.h"
#include "ui/TGauge.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"
#include "ui/TProgressBar.h"
#include "ui/TScrollBox.h"

namespace {

// Builds a form with a drive panel, a scroll box of five rows and a foot panel, and keeps pointers
// to the controls that the test later writes to. The constructor points the drive boxes' shared
// default source at its own table before it makes the first box, and the destructor clears it, so
// two of these must not be alive together. Add makes the form the owner of every control, whatever
// its parent, and positions count from that parent.
struct Showcase {
  Showcase() {
    source.drives = {{'C', TDriveType::dtFixed, "c: /"},
                     {'D', TDriveType::dtRemovable, "d: /media/stick"},
                     {'E', TDriveType::dtCDROM, "e: /media/cdrom"},
                     {'F', TDriveType::dtNetwork, "f: /net/share"},
                     {'G', TDriveType::dtRAM, "g: /mnt/ram"}};
    TDriveComboBox::DefaultSource = &source;
    TForm& form = host.form;
    form.SetColor(clBlue);

    auto* panel = Add<TPanel>(&form, 8, 8, 260, 42);
    panel->SetBevelOuter(bvLowered);
    panel->SetBevelInner(bvRaised);
    Label(panel, 6, 4, "Drive: ", true);
    Label(panel, 8, 24, "Used:", true);
    Label(panel, 156, 6, "Size:", false);
    size = Label(panel, 182, 6, "11232 MB", false);
    Label(panel, 156, 23, "Free:", false);
    Label(panel, 182, 23, "7076 MB", false);
    Add<TBevel>(panel, 44, 22, 107, 15);
    // The gauge leaves 2 px free on each side of the 107 x 15 bevel: 46 + 103 = 149 against 44 +
    // 107 = 151.
    gauge = Add<TGauge>(panel, 46, 24, 103, 11);
    gauge->SetBackColor(RGB(234, 234, 234));
    gauge->SetForeColor(clBlue);
    gauge->SetColor(clBtnFace);
    gauge->Font().SetName("Arial");
    gauge->Font().SetHeight(-12);
    gauge->Font().SetColor(clRed);
    gauge->Font().SetStyle(fsBold);
    gauge->SetMaxValue(11232);
    // The progress is the size less the free space in the labels: 11232 - 7076 = 4156.
    gauge->SetProgress(4156);  // 37%
    auto* clip = Add<TPanel>(panel, 44, 5, 108, 15);
    clip->SetBevelOuter(bvNone);
    // The box starts 2 px above and left of its 108 x 15 parent and is larger than it, so its
    // frame and right end are cut off.
    clipped = Add<TDriveComboBox>(clip, -2, -2, 129, 19);
    clipped->SetEnabled(false);
    clipped->SetCtl3D(false);
    clipped->SetColor(clBtnFace);

    box = Add<TScrollBox>(&form, 8, 58, 160, 100);
    box->SetHorzScrollBarVisible(false);
    // Five rows of 30 make 150 px in a box 100 high, so there is something to scroll; the letters
    // C to G match the table.
    for (int i = 0; i < 5; ++i) {
      auto* row = Add<TPanel>(box, 0, i * 30, 140, 30);
      row->SetAlign(alTop);
      combos[i] = Add<TDriveComboBox>(row, 4, 5, 129, 19);
      combos[i]->SetDrive(char('C' + i));
    }

    auto* foot = Add<TPanel>(&form, 176, 58, 92, 100);
    foot->SetBorderStyle(bsSingle);
    foot->SetCtl3D(false);
    foot->SetCaption("Panel");
    progress = Add<TProgressBar>(foot, 3, 3, 84, 9);
    progress->SetMax(24);
    progress->SetPosition(9);
    auto* lowered = Add<TPanel>(foot, 3, 70, 84, 24);
    lowered->SetBorderStyle(bsSingle);
    lowered->SetCaption("Sunken");
  }
  ~Showcase() { TDriveComboBox::DefaultSource = nullptr; }

  template <class T>
  T* Add(TWinControl* parent, int x, int y, int w, int h) {
    auto* c = new T(&host.form);
    c->SetBounds(x, y, w, h);
    c->SetParent(parent);
    return c;
  }
  TLabel* Label(TWinControl* parent, int x, int y, const char* text, bool bold) {
    auto* l = Add<TLabel>(parent, x, y, 10, 13);
    if (bold) l->Font().SetStyle(fsBold);
    l->SetCaption(text);
    return l;
  }

  // Declared before host, so it is destroyed after the form and the controls that the form owns.
  TableDriveSource source;
  UiHost host{276, 166};
  TGauge* gauge = nullptr;
  TLabel* size = nullptr;
  TDriveComboBox* clipped = nullptr;
  TDriveComboBox* combos[5] = {};
  TScrollBox* box = nullptr;
  TProgressBar* progress = nullptr;
};

TEST(Showcase, WritesRepaintWhatTheyChange) {
  Showcase s;
  s.host.form.Show();
  // Brings the window up to date first, so that the next PaintDirty has only the writes below to
  // repaint.
  s.host.form.PaintDirty();
  if (const char* path = std::getenv("QUENLOW_UI_SHOWCASE")) {
    std::string error;
    EXPECT_TRUE(WritePng(path, s.host.form.surface(), &error)) << error;
  }

  s.gauge->SetProgress(8000);
  s.size->SetCaption("123456 MB");
  s.clipped->SetDrive('e');
  s.box->SetVertScrollPosition(20);
  s.combos[3]->SetEnabled(false);
  s.progress->StepIt();
  s.host.form.PaintDirty();
  // This is a copy taken before PaintAll redraws the form's surface. A write that failed to mark
  // its area would leave old pixels in it and the comparison would fail.
  const Surface presented = s.host.backend.Presented();
  s.host.form.PaintAll();
  EXPECT_TRUE(presented.pixels() == s.host.form.surface().pixels());
}

}  // namespace
