// What assistive technology is told about the main window, and what the keys do, run headlessly
// over the real form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessBackend.h"
#include "survey/TableDriveSpace.h"
#include "ui/TApplication.h"
#include "tests/app/Events.h"
#include "tests/support/Units.h"

namespace {


// The drive views' entries: "c: /", "d: /media/usb", and "x: /mnt/x" for the others.
class NamedDrives final : public DriveSource {
 public:
  std::vector<TDriveItem> Drives() override {
    std::vector<TDriveItem> items;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
      const char lower = char(letter - 'A' + 'a');
      std::string name = std::string(1, lower) + ": /mnt/" + lower;
      // C and D get names of their own, so that a test can tell them from the pattern the other 22
      // letters follow.
      if (letter == 'C') name = "c: /";
      if (letter == 'D') name = "d: /media/usb";
      items.push_back({letter, TDriveType::dtFixed, name});
    }
    return items;
  }
  char CurrentDrive() override { return 'C'; }
  // The list above is the same on every call, so the number never moves.
  unsigned Generation() override { return 0; }
};

// The switch has no default label, so a compiler that warns of unhandled enumerators points here
// when a role is added. The question mark is for a value outside the cases.
std::string Roles(TAccRole role) {
  switch (role) {
    case TAccRole::arFrame: return "frame";
    case TAccRole::arGrouping: return "grouping";
    case TAccRole::arStaticText: return "text";
    case TAccRole::arProgressBar: return "progress bar";
    case TAccRole::arComboBox: return "combo box";
    case TAccRole::arScrollPane: return "scroll pane";
  }
  return "?";
}

// One line per node: role, name, value (minimum..maximum=current percent), the states that hold,
// and the label that labels it.
std::string Row(const TControl& c) {
  std::string row = Roles(c.AccRole()) + " '" + c.AccName() + "'";
  // Controls without a value leave this part out. For C, with 10 MB free of 30 MB, it reads "
  // 0..30=20 66%", the percentage cut off and not rounded.
  if (const std::optional<TAccValue> v = c.AccValue())
    row += " " + std::to_string(v->minimum) + ".." + std::to_string(v->maximum) + "=" + std::to_string(v->current) +
           " " + std::to_string(v->Percent()) + "%";
  const TAccStates s = c.AccStates();
  // The first entry spells out std::pair because it gives the list its element type; the braced
  // ones after it convert to that. The order here is the order of the words in every expected row.
  for (const auto& [on, word] : {std::pair{s.visible, " visible"}, {s.showing, " showing"}, {s.enabled, " enabled"},
                                 {s.focusable, " focusable"}, {s.focused, " focused"}, {s.active, " active"}})
    if (on) row += word;
  if (const TControl* label = c.AccLabelledBy()) row += " <- '" + label->AccName() + "'";
  return row;
}

// Writes a node before its children, two spaces deeper per level, so the rows read as an outline.
// On the way down it checks that each child names this node as its parent; the check is not fatal,
// so a broken link still leaves a full dump to compare.
void Dump(const TControl& c, int depth, std::vector<std::string>& out) {
  out.push_back(std::string(std::size_t(2 * depth), ' ') + Row(c));
  for (const TControl* child : c.AccChildren()) {
    EXPECT_EQ(child->AccParent(), &c) << child->Name();
    Dump(*child, depth + 1, out);
  }
}

// Starts at the global form, so Make must have run first.
std::vector<std::string> Tree() {
  std::vector<std::string> rows;
  Dump(*Form1, 0, rows);
  return rows;
}

// These words, followed by a control's Name and not its spoken name, make up the expected lists
// below, as in "value Gauge2".
const char* ChangeName(TAccChange change) {
  switch (change) {
    case TAccChange::acName: return "name";
    case TAccChange::acValue: return "value";
    case TAccChange::acShown: return "shown";
    case TAccChange::acHidden: return "hidden";
    case TAccChange::acChildren: return "children";
    case TAccChange::acBounds: return "bounds";
    case TAccChange::acScrolled: return "scrolled";
    case TAccChange::acFocusIn: return "focus in";
    case TAccChange::acFocusOut: return "focus out";
  }
  return "?";
}

// Keeps what the listener is told, in order, as text that a test can compare whole. A control that
// is gone is written by its id and its index, since there is no control left to ask for a name;
// only the parent is passed along.
class Recorder final : public TAccListener {
 public:
  void AccChanged(TControl& control, TAccChange change) override {
    told.push_back(std::string(ChangeName(change)) + " " + control.Name());
  }
  void AccGone(TControl& parent, TAccId id, int index) override {
    told.push_back("gone #" + std::to_string(id) + " at " + std::to_string(index) + " from " + parent.Name());
  }
  std::vector<std::string> told;
};

// Builds a key event with a press as the default; the fields not set here keep the defaults of
// WindowEvent.
WindowEvent Key(TKey key, bool repeat = false, WindowEvent::Kind kind = WindowEvent::Kind::KeyDown) {
  WindowEvent e;
  e.kind = kind;
  e.key = key;
  e.repeat = repeat;
  return e;
}

// Holds a headless application over a table of drives. A test calls Make or MakeAll before it
// touches Form1. Tests that loop over cases call Make and TearDown themselves for each case, so
// TearDown also has to work when it runs a second time with nothing left to release.
class Accessible : public ::testing::Test {
 public:
  // The window with the drives listed answering, shown.
  void Make(const std::vector<DriveFigures>& answering) {
    // Set adds or replaces and never removes, so drives set before this call, by the test or by an
    // earlier case, answer as well.
    for (const DriveFigures& d : answering) drives.Set(d);
    // Both sources are static members that point into this fixture, so they are set again for each
    // test, before the form is created.
    TForm1::Drives = &drives;
    TDriveComboBox::DefaultSource = &names;
    app = std::make_unique<TApplication>(backend);
    Application->CreateForm(Form1);
    Form1->Show();
    Form1->PaintDirty();
  }
  // Makes all 24 slots answer, C to Z, for the tests that need panels from one end of the list to
  // the other.
  void MakeAll() {
    std::vector<DriveFigures> all;
    for (DriveNumber d = kFirstDrive; d <= kLastDrive; ++d) all.push_back({d, 10 * MB, 30 * MB});
    Make(all);
  }
  // The global is cleared along with the application, so that no test starts with the form of the
  // one before. Resetting an empty pointer does nothing, which makes a second call harmless.
  void TearDown() override {
    app.reset();
    Form1 = nullptr;
  }
  TScrollBox& Box() { return *Form1->ScrollBox1; }
  // One turn of the program's loop. The tests allow one turn for each event they push, and the
  // changes collected by then are told within it.
  void Turn() { app->HandleMessage(0); }

  // Members are destroyed in reverse order, so the application goes before the backend, the table
  // and the names that it uses.
  HeadlessBackend backend;
  TableDriveSpace drives;
  NamedDrives names;
  std::unique_ptr<TApplication> app;
};

// Drive numbers 3 and 4 are C and D, which stand in Slots[0] and Slots[1]; their controls carry
// the numbers 3 and 4 in their names, but their gauges are Gauge1 and Gauge2.
const DriveFigures kC{3, 10 * MB, 30 * MB};
const DriveFigures kD{4, 78614 * MB, 258019 * MB};

TEST_F(Accessible, TheTreeShowsEveryFigureAndLeavesOutHiddenPanelsAndDecoration) {
  Make({kC, kD});
  // The figures follow from kC and kD. The totals are 30 + 258019 = 258049 MB and 10 + 78614 =
  // 78624 MB free. D has 258019 - 78614 = 179405 MB used, which is 69.5 percent and shows as 69.
  // The progress bar stands at 24 of 24 although two drives answer, because a pass steps once per
  // drive number, whether the drive answers or not.
  const std::vector<std::string> want = {
      "frame 'Quenlow' visible showing enabled focusable",
      "  scroll pane '' 0..798=0 0% visible showing enabled",  // down to the filler under Z
      "    grouping 'System Statistics:' visible showing enabled",
      "      text '2 Drives' visible showing enabled",
      "      text '258049' visible showing enabled",
      "      text 'MB Total' visible showing enabled",
      "      text '78624' visible showing enabled",
      "      text 'MB Free' visible showing enabled",
      "    grouping 'c: /' visible showing enabled",
      "      text 'Drive: ' visible showing enabled",
      "      combo box 'c: /' visible showing <- 'Drive: '",
      "      text 'Size:' visible showing enabled",
      "      text '30 MB' visible showing enabled <- 'Size:'",
      "      text 'Used:' visible showing enabled",
      "      progress bar 'Used' 0..30=20 66% visible showing enabled <- 'Used:'",
      "      text 'Free:' visible showing enabled",
      "      text '10 MB' visible showing enabled <- 'Free:'",
      "    grouping 'd: /media/usb' visible showing enabled",
      "      text 'Drive: ' visible showing enabled",
      "      combo box 'd: /media/usb' visible showing <- 'Drive: '",
      "      text 'Size:' visible showing enabled",
      "      text '258019 MB' visible showing enabled <- 'Size:'",
      "      text 'Used:' visible showing enabled",
      "      progress bar 'Used' 0..258019=179405 69% visible showing enabled <- 'Used:'",
      "      text 'Free:' visible showing enabled",
      "      text '78614 MB' visible showing enabled <- 'Free:'",
      "  progress bar '' 0..24=24 100% visible showing enabled",
      "  text 'Every 5 s, or click the header to refresh' visible showing enabled",
  };
  EXPECT_EQ(Tree(), want);

  // Focus makes the frame focused and active; a drive of 0 MB is at 0 percent.
  Form1->HandleEvent(Event(WindowEvent::Kind::FocusIn));
  EXPECT_EQ(Row(*Form1), "frame 'Quenlow' visible showing enabled focusable focused active");
  EXPECT_EQ(Form1->AccFocus(), Form1);
  // The gauge held 179405 until now. With a maximum of 0 the current value has to come down to 0
  // too, and the percentage must not divide by the maximum.
  Form1->Slots[1].Gauge->SetMaxValue(0);
  EXPECT_EQ(Row(*Form1->Slots[1].Gauge), "progress bar 'Used' 0..0=0 0% visible showing enabled <- 'Used:'");
}

// A caption is UTF-8 and is heard whole; a malformed sequence is heard as U+FFFD, never passed on.
TEST_F(Accessible, NamesAreUtf8) {
  Make({kC});
  struct Case {
    std::string caption, name;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows it,
  // and the letters b and e are hex digits. In the last case FF can never occur in UTF-8, and E2
  // 82 begins a three-byte sequence that the string ends too early; each becomes one U+FFFD,
  // written EF BF BD, and the letters around them stay.
  const Case cases[] = {
      {"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC:", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC:"},
      {"\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE7\x94\xA8 \xF0\x9F\x98\x80", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE7\x94\xA8 \xF0\x9F\x98\x80"},
      {"a\xFF" "b\xE2\x82", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    Form1->Slots[0].SizeLabel->SetCaption(c.caption);
    EXPECT_EQ(Form1->Slots[0].SizeLabel->AccName(), c.name);
  }
}

TEST_F(Accessible, RectsAreWhereTheControlsShowAndHitTestingFindsTheDeepest) {
  Make({kC, kD});
  const TDriveSlot& c = Form1->Slots[0];
  // The drive view shows only through its clip panel.
  EXPECT_EQ(c.DriveComboBox->AccRect(), c.ClipPanel->VisibleSurfaceRect());
  EXPECT_EQ(c.Size->AccRect(), c.Size->VisibleSurfaceRect());
  // The right and bottom edges lie outside: x = 291 is the last column of the window, so the point
  // {292, 5} below must find nothing, just as {-1, 5} does.
  EXPECT_EQ(Form1->AccRect(), (Rect{0, 0, 292, 331}));
  // The middle of the part that shows, in the same coordinates that AccHitTest takes.
  const auto centre = [](const TControl* control) {
    const Rect r = control->AccRect();
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  struct Case {
    Point at;
    const TControl* want;
  };
  // The corner is used here rather than the centre, since the slot's other controls may lie over
  // the middle of the bevel.
  const Rect bevel = c.Bevel->VisibleSurfaceRect();
  const Case cases[] = {
      {centre(c.Size), c.Size},
      {centre(c.Gauge), c.Gauge},
      {centre(c.DriveComboBox), c.DriveComboBox},
      {{bevel.left, bevel.top}, c.Drive},  // a bevel is not exposed: its panel answers
      {{2, 2}, Form1},                      // the gradient strip
      {centre(Form1->ProgressBar1), Form1->ProgressBar1},
      {{-1, 5}, nullptr},
      {{292, 5}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.at.x) + "," + std::to_string(k.at.y));
    EXPECT_EQ(Form1->AccHitTest(k.at), k.want);
  }
}

TEST_F(Accessible, ControlsScrolledOutOfViewAreVisibleButNotShowing) {
  MakeAll();
  const TDriveSlot& first = Form1->Slots[0];
  // Slots[23] is drive Z, the last panel in the list.
  const TDriveSlot& last = Form1->Slots[23];
  struct Case {
    TKey key;
    bool headerShowing, lastShowing;
  };
  // Home comes again after End, so that a control which went out of view is also seen to come
  // back.
  const Case cases[] = {{TKey::Home, true, false}, {TKey::End, false, true}, {TKey::Home, true, false}};
  for (const Case& k : cases) {
    Form1->HandleEvent(Key(k.key));
    EXPECT_TRUE(last.Size->AccStates().visible);
    EXPECT_EQ(last.Size->AccStates().showing, k.lastShowing);
    EXPECT_EQ(last.Drive->AccStates().showing, k.lastShowing);
    EXPECT_EQ(Form1->VelmarGroupBx1->AccStates().showing, k.headerShowing);
    EXPECT_TRUE(first.Drive->AccStates().visible);
    // The tree keeps every panel, shown or scrolled away.
    EXPECT_EQ(Box().AccChildren().size(), 25u);
    // Hit testing has to agree with the showing state: the corner of the figure's rectangle finds
    // the figure just when it is in view.
    EXPECT_EQ(Form1->AccHitTest({last.Size->AccRect().left, last.Size->AccRect().top}) == last.Size, k.lastShowing);
  }
  // Taken while the last case has left the list at the top and checked after the End key. The
  // value is a copy of that moment, so it still reads 0 while a fresh one reads the maximum.
  const std::optional<TAccValue> end = Box().AccValue();
  Form1->HandleEvent(Key(TKey::End));
  EXPECT_EQ(end->current, 0);
  EXPECT_EQ(Box().AccValue()->current, Box().AccValue()->maximum);
  EXPECT_GT(Box().AccValue()->maximum, 0);
}

// What the listener is told after one turn of the program's loop, from a window showing C and D
// whose earlier changes were told already.
TEST_F(Accessible, OnlyRealChangesAreTold) {
  struct Case {
    const char* what;
    std::function<void(Accessible&)> act;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"a pass that finds the same figures", [](Accessible&) { Form1->Click(); }, {}},
      {"F5 with the same figures", [](Accessible&) { Form1->HandleEvent(Key(TKey::F5)); }, {}},
      {"less free space on D",
       [](Accessible& t) {
         // D goes from 78614 to 78000 MB free, so the free total becomes 78010 and the gauge moves
         // to 180019. The pass also writes the drive count, the total size and D's size again, but
         // with the text they had, so they are not told.
         t.drives.Set({4, 78000 * MB, 258019 * MB});
         Form1->Click();
       },
       {"name Label159", "name Free4", "value Gauge2"}},
      {"a new drive E",
       [](Accessible& t) {
         // The totals become 3 drives, 78625 MB free and 258051 MB, told in the order in which the
         // pass writes them. E's labels and gauge get new figures as well, but they arrive with
         // their panel, so the panel alone is told.
         t.drives.Set({5, 1 * MB, 2 * MB});
         Form1->Click();
       },
       {"name Label157", "name Label159", "name Label158", "shown Drive5", "children ScrollBox1"}},
      {"the caption of a label that is not shown", [](Accessible&) { Form1->Slots[5].Size->SetCaption("1 MB"); }, {}},
      {"the header's caption", [](Accessible&) { Form1->VelmarGroupBx1->SetBoxCaption("Drives:"); },
       {"name VelmarGroupBx1"}},
      {"the drive view's entry, which names its panel too",
       [](Accessible&) { Form1->Slots[1].DriveComboBox->SetDrive('E'); },
       {"name DriveComboBox4", "name Drive4"}},
      {"a value and back", [](Accessible&) {
         // C's gauge stands at 20 after Make, from 30 - 10. What counts is the difference at the
         // end of the turn, so a detour through 5 leaves nothing to tell.
         Form1->Slots[0].Gauge->SetProgress(5);
         Form1->Slots[0].Gauge->SetProgress(20);
       }, {}},
      {"focus in", [](Accessible&) { Form1->HandleEvent(Event(WindowEvent::Kind::FocusIn)); }, {"focus in Form1"}},
      {"focus in and out", [](Accessible&) {
         // The same holds for focus: both events fall within one turn and cancel out.
         Form1->HandleEvent(Event(WindowEvent::Kind::FocusIn));
         Form1->HandleEvent(Event(WindowEvent::Kind::FocusOut));
       }, {}},
      {"a taller window", [](Accessible&) { Form1->SetHeight(Form1->Height() + 40); },
       {"bounds Form1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make({kC, kD});
    Recorder recorder;
    // Attached once the window stands, so that the changes made while it was built are not among
    // those told.
    Form1->SetAccListener(&recorder);
    c.act(*this);
    Turn();
    EXPECT_EQ(recorder.told, c.told);
    // The recorder is local to this round, so it is taken off before the form is torn down and
    // before it goes out of scope itself.
    Form1->SetAccListener(nullptr);
    TearDown();
    // Make does not empty the table. Without this, the drive E that one case adds would still
    // answer in the cases after it.
    drives = TableDriveSpace{};
  }
}

// Destroys `control` and says what the listener is to be told of it.
std::string Destroy(TControl* control, int index, const std::string& parent) {
  // The text is put together before the delete, because the id has to be read from the living
  // control.
  const std::string told =
      "gone #" + std::to_string(control->AccId()) + " at " + std::to_string(index) + " from " + parent;
  delete control;
  return told;
}

// A control destroyed while the program runs (a drive view rebuilt, say): what the listener is told
// at the end of the turn, from a window showing C and D whose earlier changes were told already.
// Each is told once, from its parent, and only when it stood in the tree as the turn began.
TEST_F(Accessible, ADestroyedControlIsToldGoneFromItsParent) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>()> act;  // returns what is to be told
  };
  // The indexes count the exposed children from 0, as the first test lists them. In D's panel they
  // are the label, the drive view at 1, the size label and the size at 3; in the scroll box they
  // are the header, C's panel and D's panel at 2.
  const Case cases[] = {
      {"a figure", [] { return std::vector{Destroy(Form1->Slots[1].Size, 3, "Drive4")}; }},
      {"a drive panel", [] { return std::vector{Destroy(Form1->Slots[1].Drive, 2, "ScrollBox1")}; }},
      {"a figure, then its panel: the panel only",
       [] {
         // The figure is not expected in the list: its parent goes in the same turn, and the
         // parent's going covers everything below it.
         delete Form1->Slots[1].Size;
         return std::vector{Destroy(Form1->Slots[1].Drive, 2, "ScrollBox1")};
       }},
      {"the clip panel, which is not exposed: the drive view it held",
       [] {
         // The id is read first, since deleting the clip panel takes the drive view inside it
         // along. The drive view is told gone from Drive4, its parent in the tree, and not from
         // the clip panel.
         const std::string view = "#" + std::to_string(Form1->Slots[1].DriveComboBox->AccId());
         delete Form1->Slots[1].ClipPanel;
         return std::vector{"gone " + view + " at 1 from Drive4"};
       }},
      {"a figure whose text changed in the same turn: only its going",
       [] {
         // The new caption would be told as a name change if the figure lived to the end of the
         // turn.
         Form1->Slots[1].Size->SetCaption("1 MB");
         return std::vector{Destroy(Form1->Slots[1].Size, 3, "Drive4")};
       }},
      {"a figure hidden in the same turn: only its going",
       [] {
         // Once hidden, the figure has no place among its parent's children, hence the index -1.
         // It is told all the same, because the tree held it as the turn began.
         Form1->Slots[1].Size->SetVisible(false);
         return std::vector{Destroy(Form1->Slots[1].Size, -1, "Drive4")};
       }},
      {"the panel of a drive that is not shown", [] {
         // Slots[5] is drive H, which does not answer, so its panel never stood in the tree.
         delete Form1->Slots[5].Drive;
         return std::vector<std::string>{};
       }},
      {"a figure shown in the same turn, which the tree did not hold as the turn began", [] {
         TControl* size = Form1->Slots[1].Size;
         size->SetVisible(false);
         // Ends a turn with the figure hidden, so the next one begins with a tree that lacks it.
         // Being shown and destroyed within that next turn then leaves no trace.
         Form1->FlushAccChanges();
         size->SetVisible(true);
         delete size;
         return std::vector<std::string>{};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make({kC, kD});
    Recorder recorder;
    Form1->SetAccListener(&recorder);
    // The expected lines come from running the case, since the ids are not known before the form
    // exists.
    const std::vector<std::string> want = c.act();
    recorder.told.clear();  // what a turn inside the case told
    Form1->FlushAccChanges();
    EXPECT_EQ(recorder.told, want);
    Form1->SetAccListener(nullptr);
    TearDown();
  }
}

// What referred to a destroyed control by name or label lets it go: nothing reads freed memory.
TEST_F(Accessible, ALabelOrNameSourceThatIsDestroyedIsNoLongerUsed) {
  Make({kC, kD});
  const TDriveSlot& d = Form1->Slots[1];
  // This label gave the size figure its " <- 'Size:'" part. The row must lose that part and keep
  // everything else.
  delete d.SizeLabel;
  EXPECT_EQ(d.Size->AccLabelledBy(), nullptr);
  EXPECT_EQ(Row(*d.Size), "text '258019 MB' visible showing enabled");
  // D's panel took its name from this drive view, so it has to fall back once the view is gone.
  delete d.DriveComboBox;
  EXPECT_EQ(d.Drive->AccNameFrom(), nullptr);
  EXPECT_EQ(d.Drive->AccName(), "") << "its own caption, which is empty";
}

TEST_F(Accessible, AScrollIsToldAsTheScrollPanesValue) {
  MakeAll();
  Recorder recorder;
  Form1->SetAccListener(&recorder);
  backend.Push(Key(TKey::Down));
  Turn();
  EXPECT_EQ(recorder.told, (std::vector<std::string>{"value ScrollBox1", "scrolled ScrollBox1"}));
  recorder.told.clear();
  // Home is pressed twice. The first press scrolls back to the top and is told; the second finds
  // the list there already and must add nothing, so the two lines expected are those of the first.
  backend.Push(Key(TKey::Home));
  Turn();
  backend.Push(Key(TKey::Home));
  Turn();
  EXPECT_EQ(recorder.told, (std::vector<std::string>{"value ScrollBox1", "scrolled ScrollBox1"}));
}

TEST_F(Accessible, WithNobodyListeningNothingIsKept) {
  Make({kC, kD});
  // A new drive and a focus change happen while no listener is set. A listener that comes later
  // must not be handed them.
  drives.Set({5, 1 * MB, 2 * MB});
  Form1->Click();
  Form1->HandleEvent(Event(WindowEvent::Kind::FocusIn));
  Recorder recorder;
  Form1->SetAccListener(&recorder);
  Turn();
  EXPECT_EQ(recorder.told, std::vector<std::string>{});
}

// Each key against the scroll bar part that does the same, from the middle of the list.
TEST_F(Accessible, ThePagingKeysScrollAsTheScrollBarDoes) {
  MakeAll();
  using Part = TScrollBox::Part;
  struct Case {
    TKey key;
    Part part;  // None: to an end
    int end;    // for None: 0 for the top, 1 for the bottom
  };
  const Case cases[] = {{TKey::Up, Part::LineBack, 0},      {TKey::Down, Part::LineForward, 0},
                        {TKey::PageUp, Part::PageBack, 0},  {TKey::PageDown, Part::PageForward, 0},
                        {TKey::Home, Part::None, 0},        {TKey::End, Part::None, 1}};
  // The middle leaves room in both directions, so no step from here is cut short by an end of the
  // list unless the key is meant to reach it.
  const int middle = Box().AccValue()->maximum / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    Box().SetVertScrollPosition(middle);
    backend.Push(Key(c.key));
    Turn();
    const int byKey = Box().VertScrollPosition();
    // For Home and End there is no scroll bar part to press, so the wanted position is the end
    // itself.
    int want = c.end ? Box().AccValue()->maximum : 0;
    if (c.part != Part::None) {
      Box().SetVertScrollPosition(middle);
      // The part's rectangle is relative to the scroll box, while mouse events are given in window
      // coordinates, so it is moved by the box's origin.
      const Rect part = Box().PartRect(TScrollBox::Vert, c.part).translated(Box().SurfaceOrigin());
      const int x = (part.left + part.right) / 2, y = (part.top + part.bottom) / 2;
      backend.Push(Event(WindowEvent::Kind::MouseDown, x, y));
      backend.Push(Event(WindowEvent::Kind::MouseUp, x, y));
      // One turn for the press and one for the release, so that the button is up again before the
      // next case.
      Turn();
      Turn();
      want = Box().VertScrollPosition();
    }
    // Without this the comparison below would also hold if neither the key nor the scroll bar part
    // moved the list.
    EXPECT_NE(byKey, middle);
    EXPECT_EQ(byKey, want);
  }
}

// The keys as a table: what each does to the passes and the list's position.
TEST_F(Accessible, KeysDoWhatTheyNameAndNothingElse) {
  MakeAll();
  struct Case {
    const char* what;
    WindowEvent event;
    int passes;    // more than before
    int position;  // of the list afterwards, from 16
  };
  // Every case starts at 16, close to the top. Page Up would pass the top and stops at 0, while a
  // step down or a page down has its full length. Holding a key repeats scrolling but not F5,
  // which would otherwise start one pass after another.
  const int page = Box().ClientHeight();
  const int max = Box().AccValue()->maximum;
  const Case cases[] = {
      {"F5", Key(TKey::F5), 1, 16},
      {"F5 held", Key(TKey::F5, true), 0, 16},
      {"F5 released", Key(TKey::F5, false, WindowEvent::Kind::KeyUp), 0, 16},
      {"Down", Key(TKey::Down), 0, 16 + TScrollBox::LineStep},
      {"Down held", Key(TKey::Down, true), 0, 16 + TScrollBox::LineStep},
      {"Up", Key(TKey::Up), 0, 16 - TScrollBox::LineStep},
      {"Page Down", Key(TKey::PageDown), 0, 16 + page},
      {"Page Up", Key(TKey::PageUp), 0, 0},
      {"Home", Key(TKey::Home), 0, 0},
      {"End", Key(TKey::End), 0, max},
      {"another key", Key(TKey::Other), 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Box().SetVertScrollPosition(16);
    // Making the form runs passes too, and the count runs on from case to case, so only the
    // difference tells what the key did.
    const int before = drives.Passes();
    backend.Push(c.event);
    Turn();
    EXPECT_EQ(drives.Passes() - before, c.passes);
    EXPECT_EQ(Box().VertScrollPosition(), c.position);
  }
}

// No focus mark and no other change: after focus and keys that come back, the same picture.
TEST_F(Accessible, FocusAndKeysLeaveThePictureAsItWas) {
  MakeAll();
  // Brings the presented picture up to date before it is copied for the comparison.
  Turn();
  const std::vector<Pixel> before = backend.Presented().pixels();
  // Down and Up undo each other, and F5 finds the same figures in the table, so any pixel that
  // differs afterwards comes from the focus or from a trace the keys left behind.
  for (const WindowEvent& e : {Event(WindowEvent::Kind::FocusIn), Key(TKey::Down), Key(TKey::Up), Key(TKey::F5)})
    backend.Push(e);
  for (int i = 0; i < 4; ++i) Turn();
  // Compared inside EXPECT_TRUE, so that a failure does not print the pixels.
  EXPECT_TRUE(backend.Presented().pixels() == before);
}

// A release the window never saw (under a modal box, say) ends a drag at the next move.
TEST_F(Accessible, AMoveWithNoButtonHeldEndsADrag) {
  MakeAll();
  const Rect thumb = Box().PartRect(TScrollBox::Vert, TScrollBox::Part::Thumb).translated(Box().SurfaceOrigin());
  const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
  // The offset dy counts from the point of the press, not from the move before. The result is the
  // list's position after the move.
  const auto move = [&](int dy, int buttons) {
    WindowEvent e = Event(WindowEvent::Kind::MouseMove, x, y + dy);
    e.buttons = buttons;
    Form1->HandleEvent(e);
    return Box().VertScrollPosition();
  };
  // No release is ever sent, which is the situation under test: the form still believes that the
  // drag goes on.
  Form1->HandleEvent(Event(WindowEvent::Kind::MouseDown, x, y));
  const int dragged = move(40, -1);
  EXPECT_GT(dragged, 0) << "a move whose buttons are not known drags on";
  EXPECT_GT(move(60, ButtonBit(TMouseButton::mbLeft)), dragged);
  // Zero says that no button is down, which ends the drag. The position at this moment is the one
  // that the two moves after it must leave alone.
  const int released = move(20, 0);
  EXPECT_EQ(move(80, 0), released) << "the drag ended";
  EXPECT_EQ(move(90, ButtonBit(TMouseButton::mbLeft)), released) << "a button held from outside drags nothing";
}

}  // namespace
