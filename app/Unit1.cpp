/*
 * Builds the main window and keeps its drive list current. The constructor creates the controls in
 * code, with layout held back until they all exist, and then raises the create event for a first
 * survey. After that the timer, clicks and F5 all lead to FormClick, which has RunSurveyPass write
 * the figures through a FormSurveyTarget and then lets FWarnings send or withdraw notices through
 * the backend. The survey finds controls by name, so renaming one here can break it. Drives and
 * the warning settings are static and have to be set before the form is made.
 */
#include "app/Unit1.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/FormSurveyTarget.h"
#include "gfx/FontEngine.h"
#include "survey/DriveSlots.h"
#include "survey/SurveyPass.h"
#include "ui/TApplication.h"

// FormResize works through this pointer, not through its own object, so it has to point to the
// form before a resize is handled.
TForm1* Form1 = nullptr;
DriveSpace* TForm1::Drives = nullptr;
int TForm1::WarnAt = kDefaultWarnAt;
std::int64_t TForm1::WarnBelow = kDefaultWarnBelow;
std::vector<std::string> TForm1::Ignore;

namespace {

// One drive panel of the form definition: the panel's design top and height, and the names of
// the children that follow no numbering rule.
struct DrivePanelRow {
  int top;
  int height;
  const char* clipPanel;
  const char* bevel;
  const char* driveLabel;
  const char* sizeLabel;
  const char* freeLabel;
  const char* usedLabel;
};

// Indexed by slot, 0 for C to 23 for Z, in step with kDriveSlots. Each top is the previous top
// plus that row's height, as in 207 + 42 = 249 for H; the first is 43 because the header takes the
// 43 pixels above it.
constexpr DrivePanelRow kDrivePanels[24] = {
    {43, 41, "Panel2", "Bevel1", "Label1", "Label4", "Label6", "Label2"},            // C
    {84, 41, "Panel5", "Bevel2", "Label3", "Label8", "Label10", "Label12"},          // D
    {125, 41, "Panel7", "Bevel3", "Label13", "Label14", "Label16", "Label18"},       // E
    {166, 41, "Panel9", "Bevel4", "Label19", "Label20", "Label22", "Label24"},       // F
    {207, 42, "Panel11", "Bevel5", "Label25", "Label26", "Label28", "Label30"},      // G
    {249, 42, "Panel13", "Bevel18", "Label31", "Label32", "Label34", "Label36"},     // H
    {291, 42, "Panel15", "Bevel21", "Label37", "Label38", "Label40", "Label42"},     // I
    {333, 42, "Panel17", "Bevel24", "Label43", "Label44", "Label46", "Label48"},     // J
    {375, 42, "Panel19", "Bevel27", "Label49", "Label50", "Label52", "Label54"},     // K
    {417, 42, "Panel21", "Bevel30", "Label55", "Label56", "Label58", "Label60"},     // L
    {459, 42, "Panel23", "Bevel33", "Label61", "Label62", "Label64", "Label66"},     // M
    {501, 42, "Panel25", "Bevel36", "Label67", "Label68", "Label70", "Label72"},     // N
    {543, 42, "Panel27", "Bevel39", "Label73", "Label74", "Label76", "Label78"},     // O
    {585, 42, "Panel29", "Bevel42", "Label79", "Label80", "Label82", "Label84"},     // P
    {627, 42, "Panel31", "Bevel45", "Label85", "Label86", "Label88", "Label90"},     // Q
    {669, 42, "Panel33", "Bevel48", "Label91", "Label92", "Label94", "Label96"},     // R
    {711, 42, "Panel35", "Bevel51", "Label97", "Label98", "Label100", "Label102"},   // S
    {753, 42, "Panel37", "Bevel54", "Label103", "Label104", "Label106", "Label108"}, // T
    {795, 42, "Panel39", "Bevel57", "Label109", "Label110", "Label112", "Label114"}, // U
    {837, 42, "Panel41", "Bevel60", "Label115", "Label116", "Label118", "Label120"}, // V
    {879, 42, "Panel43", "Bevel63", "Label121", "Label122", "Label124", "Label126"}, // W
    {921, 42, "Panel45", "Bevel66", "Label127", "Label128", "Label130", "Label132"}, // X
    {963, 42, "Panel47", "Bevel69", "Label133", "Label134", "Label136", "Label138"}, // Y
    {1005, 42, "Panel49", "Bevel72", "Label139", "Label140", "Label142", "Label144"}, // Z
};

// The slot whose bevel the definition creates before its "Used:" label (H onwards).
constexpr int kFirstSlotWithBevelFirst = 5;

// The 5 s here and Timer1's interval are set separately, so they have to be changed together.
constexpr const char* kNotice = "Every 5 s, or click the header to refresh";

void SetFont(TFont& font, int charset, TColor color, int height, const char* name, TFontStyles style) {
  font.SetCharset(charset);
  font.SetColor(color);
  font.SetHeight(height);
  font.SetName(name);
  font.SetStyle(style);
}

// Reads the form definition: creates each control with the form as owner, gives it its name,
// parent and bounds, and keeps layout off until every control exists, as a loading form does.
class FormReader {
 public:
  explicit FormReader(TForm* form) : FForm(form) { Hold(form); }

  template <class T>
  T* Make(TWinControl* parent, std::string name, int left, int top, int width, int height) {
    // The form owns the new control. A windowed control is held before it gets its parent and
    // bounds, so that no layout runs in it while its children are being added; other controls have
    // no children to align, hence the test.
    T* c = new T(FForm);
    c->SetName(std::move(name));
    if constexpr (std::is_base_of_v<TWinControl, T>) Hold(c);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
  }

  // Lays every windowed control out, parents before children.
  void Loaded() {
    // Controls were held in the order of their creation, and that puts parents first, since Make
    // needs the parent to exist. Each EnableAlign undoes the one DisableAlign made in Hold.
    for (TWinControl* c : FHeld) c->EnableAlign();
  }

 private:
  void Hold(TWinControl* c) {
    c->DisableAlign();
    FHeld.push_back(c);
  }

  TForm* FForm;
  std::vector<TWinControl*> FHeld;
};

// Tells the user outside the window, through the application's backend.
class NoticeTarget final : public WarningTarget {
 public:
  explicit NoticeTarget(WindowBackend& backend) : FBackend(backend) {}
  void Warn(const DriveWarning& w) override {
    FBackend.Notify(
        {w.key, w.title, w.text, w.urgent ? TNotice::Level::Urgent : TNotice::Level::Warning, w.place, !w.network});
  }
  void Withdraw(std::string_view key) override { FBackend.Withdraw(key); }

 private:
  WindowBackend& FBackend;
};

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  FormReader r(this);
  SetName("Form1");
  // Comes before OnResize is set, so that placing the form does not call FormResize while the
  // controls it moves are still null.
  SetBounds(400, 103, 300, 358);
  BorderIcons = biSystemMenu | biMinimize;
  SetCaption("Quenlow");
  SetColor(clBlue);
  SetFont(Font(), DEFAULT_CHARSET, clWindowText, -11, "MS Sans Serif", 0);
  OldCreateOrder = true;
  OnClick = [this](TObject* s) { FormClick(s); };
  OnCreate = [this](TObject* s) { FormClick(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnKeyDown = [this](TObject* s, TKey key, bool repeat) { FormKeyDown(s, key, repeat); };

  VelmarGradientFill1 = r.Make<TVelmarGradientFill>(this, "VelmarGradientFill1", 0, 0, 292, 17);
  VelmarGradientFill1->SetAlign(alTop);
  VelmarGradientFill1->SetFillDirection(fdBottomToTop);
  VelmarGradientFill1->SetVersion("V2.00");

  VelmarGradientFill2 = r.Make<TVelmarGradientFill>(this, "VelmarGradientFill2", 0, 314, 292, 17);
  VelmarGradientFill2->SetAlign(alBottom);
  VelmarGradientFill2->SetFillDirection(fdTopToBottom);
  VelmarGradientFill2->SetVersion("V2.00");

  // Placed by hand, not aligned: 17 + 258 = 275 is where Panel1 begins, so the box fills the width
  // between the two side panels. FormResize keeps its height fitted.
  ScrollBox1 = r.Make<TScrollBox>(this, "ScrollBox1", 17, 17, 258, 264);
  ScrollBox1->SetHorzScrollBarVisible(false);
  ScrollBox1->SetBorderStyle(bsNone);
  ScrollBox1->SetCtl3D(false);

  const auto makeLabel = [&](TWinControl* parent, std::string name, int l, int t, int w, int h,
                             const char* caption) {
    TLabel* label = r.Make<TLabel>(parent, std::move(name), l, t, w, h);
    label->SetCaption(caption);
    return label;
  };
  const auto makeBoldLabel = [&](TWinControl* parent, std::string name, int l, int t, int w, int h,
                                 const char* caption) {
    TLabel* label = makeLabel(parent, std::move(name), l, t, w, h, caption);
    SetFont(label->Font(), DEFAULT_CHARSET, clWindowText, -11, "MS Sans Serif", fsBold);
    return label;
  };

  // Each panel takes its names from two tables: kDriveSlots has those of the panel, the two
  // figures, the gauge and the combo box, and kDrivePanels has the rest.
  for (int slot = 0; slot < 24; ++slot) {
    const DrivePanelRow& row = kDrivePanels[slot];
    const DriveSlotNames& names = kDriveSlots[slot];
    TDriveSlot& s = Slots[std::size_t(slot)];

    s.Drive = r.Make<TPanel>(ScrollBox1, std::string(names.panel), 0, row.top, 260, row.height);
    s.Drive->SetAlign(alTop);
    s.Drive->SetBevelInner(bvRaised);
    s.Drive->SetBevelOuter(bvLowered);
    s.Drive->SetCaption("");
    // Hidden until a survey makes it visible, so that letters without a drive take no room in the
    // list.
    s.Drive->SetVisible(false);

    s.DriveLabel = makeBoldLabel(s.Drive, row.driveLabel, 6, 4, 39, 13, "Drive: ");
    s.SizeLabel = makeLabel(s.Drive, row.sizeLabel, 156, 6, 23, 13, "Size:");
    s.Size = makeLabel(s.Drive, std::string(names.sizeLabel), 182, 6, 25, 13, "0 MB");
    s.FreeLabel = makeLabel(s.Drive, row.freeLabel, 156, 23, 24, 13, "Free:");
    s.Free = makeLabel(s.Drive, std::string(names.freeLabel), 182, 23, 25, 13, "0 MB");

    s.Gauge = r.Make<TGauge>(s.Drive, std::string(names.gauge), 46, 24, 103, 11);
    s.Gauge->SetBackColor(15395562);
    s.Gauge->SetColor(clBtnFace);
    SetFont(s.Gauge->Font(), ANSI_CHARSET, clRed, -12, "Arial", fsBold);
    s.Gauge->SetForeColor(clBlue);
    s.Gauge->SetProgress(0);

    const auto makeUsed = [&] { s.UsedLabel = makeBoldLabel(s.Drive, row.usedLabel, 8, 24, 34, 13, "Used:"); };
    const auto makeBevel = [&] { s.Bevel = r.Make<TBevel>(s.Drive, row.bevel, 44, 22, 107, 15); };
    // Both branches create the same two controls and differ only in the order, which follows the
    // form definition.
    if (slot < kFirstSlotWithBevelFirst) {
      makeUsed();
      makeBevel();
    } else {
      makeBevel();
      makeUsed();
    }

    s.ClipPanel = r.Make<TPanel>(s.Drive, row.clipPanel, 44, 5, 108, 15);
    s.ClipPanel->SetBevelOuter(bvNone);
    s.ClipPanel->SetCaption("z");

    // At -2, -2 and 129 by 19 the box reaches 127 across and 17 down, past its parent's 108 by 15,
    // so the parent cuts off its border and its right end. It is disabled because it only displays
    // the letter that SelectDrive sets.
    s.DriveComboBox = r.Make<TDriveComboBox>(s.ClipPanel, std::string(names.comboBox), -2, -2, 129, 19);
    s.DriveComboBox->SetEnabled(false);
    s.DriveComboBox->SetColor(clBtnFace);
    s.DriveComboBox->SetCtl3D(false);

    // Ties each value to the label that captions it and names the panel after its combo box. This
    // has to follow the creation of all these controls, as it passes their pointers.
    s.Drive->SetAccExposed(true);
    s.Drive->SetAccNameFrom(s.DriveComboBox);
    s.DriveComboBox->SetAccLabelledBy(s.DriveLabel);
    s.Size->SetAccLabelledBy(s.SizeLabel);
    s.Free->SetAccLabelledBy(s.FreeLabel);
    s.Gauge->SetAccLabelledBy(s.UsedLabel);

    if (slot == 0) {
      // The header comes second in the scroll box, after the panel for C.
      VelmarGroupBx1 = r.Make<TVelmarGroupBx>(ScrollBox1, "VelmarGroupBx1", 0, 0, 260, 43);
      // Aligned to the top like the drive panels, yet it lies above the one for C, though made
      // after it, because its top of 0 comes before 43.
      VelmarGroupBx1->SetAlign(alTop);
      VelmarGroupBx1->SetAlignment(taCenter);
      VelmarGroupBx1->SetBorderHighlightColor(clBtnHighlight);
      VelmarGroupBx1->SetBorderShadowColor(clBtnShadow);
      VelmarGroupBx1->SetBoxCaption("System Statistics:");
      VelmarGroupBx1->SetBoxColor(clBtnFace);
      SetFont(VelmarGroupBx1->BoxFont(), DEFAULT_CHARSET, clWindowText, -11, "MS Sans Serif", 0);
      VelmarGroupBx1->SetStyle(stCaptionThickTop);
      VelmarGroupBx1->SetThickColor(clGray);
      VelmarGroupBx1->SetVersion("1.30");
      VelmarGroupBx1->OnClick = [this](TObject* s) { FormClick(s); };

      const auto makeHeaderLabel = [&](const char* name, int l, int w, const char* caption, TAlignment a) {
        // Alignment before Caption, as a stored definition lists them, so the label sized to its
        // text keeps the edge its alignment names whatever the face measures.
        TLabel* label = r.Make<TLabel>(VelmarGroupBx1, name, l, 22, w, 13);
        label->SetAlignment(a);
        label->SetCaption(caption);
        label->SetColor(clBtnFace);
        return label;
      };
      Bevel79 = r.Make<TBevel>(VelmarGroupBx1, "Bevel79", 6, 21, 51, 15);
      Bevel80 = r.Make<TBevel>(VelmarGroupBx1, "Bevel80", 62, 21, 83, 15);
      Label157 = makeHeaderLabel("Label157", 8, 45, "26 Drives", taLeftJustify);
      Label158 = makeHeaderLabel("Label158", 64, 30, "11232", taRightJustify);
      Bevel81 = r.Make<TBevel>(VelmarGroupBx1, "Bevel81", 150, 21, 83, 15);
      Label159 = makeHeaderLabel("Label159", 155, 30, "11232", taRightJustify);
      Label5 = makeHeaderLabel("Label5", 96, 43, "MB Total", taLeftJustify);
      Label7 = makeHeaderLabel("Label7", 188, 40, "MB Free", taLeftJustify);
    }
  }

  Panel4 = r.Make<TPanel>(ScrollBox1, "Panel4", 0, 1048, 260, 14);
  Panel4->SetCaption("");

  Panel6 = r.Make<TPanel>(this, "Panel6", 17, 280, 258, 31);
  Panel6->SetBorderStyle(bsSingle);
  Panel6->SetCtl3D(false);
  Panel6->SetCaption("");
  Label9 = makeLabel(Panel6, "Label9", 16, 12, 224, 13, kNotice);
  ProgressBar1 = r.Make<TProgressBar>(Panel6, "ProgressBar1", 3, 3, 249, 7);
  ProgressBar1->SetMax(24);
  ProgressBar1->SetStep(1);

  Panel3 = r.Make<TPanel>(this, "Panel3", 0, 17, 17, 297);
  Panel3->SetAlign(alLeft);
  Panel3->SetBevelOuter(bvNone);
  Panel3->SetCaption("");
  Panel3->SetColor(clBlue);

  Panel1 = r.Make<TPanel>(this, "Panel1", 275, 17, 17, 297);
  Panel1->SetAlign(alRight);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetCaption("");
  Panel1->SetColor(clBlue);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(5000);
  Timer1->SetOnTimer([this](TObject* s) { FormClick(s); });

  r.Loaded();
  // Raises OnCreate, and with it the first survey, only now: Find throws when a control the survey
  // names does not exist, and Loaded has to have turned layout back on.
  if (OldCreateOrder) DoCreate();
}

// The names, heights and styles repeat those the constructor gives its fonts. A font changed there
// alone would no longer be opened ahead of the first paint.
void TForm1::OpenFaces() {
  // The form's own face, its bold labels' and its gauges'.
  static constexpr struct {
    const char* name;
    int height;
    TFontStyles style;
  } kFaces[] = {{"MS Sans Serif", -11, 0}, {"MS Sans Serif", -11, fsBold}, {"Arial", -12, fsBold}};
  for (const auto& f : kFaces) {
    TFont font;
    SetFont(font, DEFAULT_CHARSET, clWindowText, f.height, f.name, f.style);
    FontEngine::Default().Face(font);
  }
}

// Serves the create event, the clicks and the timer alike, so the sender is ignored. Without
// Drives there is nothing to ask and the window stays as it was. The two targets live for one
// pass; what has to be remembered between passes, such as which drives have warned, is kept in
// FWarnings.
void TForm1::FormClick(TObject*) {
  if (!Drives) return;
  FormSurveyTarget target(*this);
  RunSurveyPass(*Drives, target);
  NoticeTarget notices(Application->Backend());
  FWarnings.Apply(*Drives, notices);
}

void TForm1::FormKeyDown(TObject*, TKey key, bool repeat) {
  // A held F5 is one press, as a held mouse button is one click.
  if (key == TKey::F5) {
    if (!repeat) VelmarGroupBx1->Click();
    // Repeats return here as well, so a held F5 never reaches ScrollKey. A first press goes
    // through the header's OnClick and so to FormClick.
    return;
  }
  ScrollBox1->ScrollKey(key);
}

void TForm1::FormResize(TObject*) {
  // At the design height of 358 this gives a top of 280 and a height of 264, the values the
  // constructor sets. Below 94 std::max keeps the box's height from going negative. Any other
  // width is put back to 300.
  const int height = Form1->Height();
  Panel6->SetTop(height - 78);
  ScrollBox1->SetHeight(std::max(0, height - 94));
  Form1->SetWidth(300);
}
