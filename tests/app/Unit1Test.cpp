// The main window built from its form definition, run headlessly.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "app/Settings.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessBackend.h"
#include "survey/TableDriveSpace.h"
#include "ui/TApplication.h"
#include "tests/app/Events.h"
#include "tests/support/Units.h"

namespace {


// Counts passes and can fail them.
class CountingDrives final : public DriveSpace {
 public:
  TableDriveSpace table;
  int passes = 0;
  // Makes the next free-space query throw once. The flag is cleared before the throw, so the pass
  // after it works again.
  bool throwOnNext = false;

  void StartPass() override { ++passes; }
  std::int64_t DriveFreeBytes(DriveNumber d) override {
    if (throwOnNext) {
      throwOnNext = false;
      throw std::runtime_error("The drive query failed");
    }
    return table.DriveFreeBytes(d);
  }
  std::int64_t DriveTotalBytes(DriveNumber d) override { return table.DriveTotalBytes(d); }
  DriveIdentity Identify(DriveNumber d) override { return table.Identify(d); }
};

// Gives the drive combo boxes an empty list, so the window under test does not depend on the
// drives of the machine running it.
class NoDrives final : public DriveSource {
 public:
  std::vector<TDriveItem> Drives() override { return {}; }
  char CurrentDrive() override { return 0; }
  unsigned Generation() override { return 0; }
};

// Builds the real form on a headless backend, with a drive table and a clock that the tests
// control. A test changes the table or moves the clock, starts a pass by a click or a timer, and
// reads the form's controls or what the backend recorded.
class MainWindow : public ::testing::Test {
 protected:
  // Drive numbers count from A = 1, so 3 is C and belongs to Slots[0]. The sources and the clock
  // have to be in place before CreateForm, because the form runs its first pass while it is being
  // constructed.
  void Make(const std::vector<DriveNumber>& answering) {
    for (DriveNumber d : answering) drives.table.Set({d, 10 * MB, 30 * MB});
    TForm1::Drives = &drives;
    TDriveComboBox::DefaultSource = &driveSource;
    app = std::make_unique<TApplication>(backend);
    app->Now = [this] { return now; };
    Application->CreateForm(Form1);
  }
  // Also called by tests that build several windows in a loop, so it has to bear a second call
  // from the test framework. WarnAt is static and would carry over into the next test if it were
  // not restored.
  void TearDown() override {
    app.reset();
    Form1 = nullptr;
    TForm1::WarnAt = kDefaultWarnAt;
  }
  // Changes the table alone; the window shows the drive after the next pass.
  void Answer(DriveNumber d) { drives.table.Set({d, 10 * MB, 30 * MB}); }
  void Click(int x, int y) {
    Form1->HandleEvent(Event(WindowEvent::Kind::MouseDown, x, y));
    Form1->HandleEvent(Event(WindowEvent::Kind::MouseUp, x, y));
  }
  // The letters of the shown drive panels, top to bottom.
  std::string Stack() const {
    // Pairs sort by top first, so the letters come out in screen order whatever the slot order.
    std::vector<std::pair<int, char>> shown;
    for (int i = 0; i < 24; ++i)
      if (Form1->Slots[i].Drive->Visible()) shown.emplace_back(Form1->Slots[i].Drive->Top(), char('C' + i));
    std::sort(shown.begin(), shown.end());
    std::string s;
    for (auto [top, letter] : shown) s += letter;
    return s;
  }

  HeadlessBackend backend;
  CountingDrives drives;
  NoDrives driveSource;
  std::unique_ptr<TApplication> app;
  // Stands still unless a test moves it, so timers come due at exact times without waiting.
  std::chrono::steady_clock::time_point now{};
};

TEST_F(MainWindow, FirstPassRunsInsideTheConstructionBeforeTheWindowShows) {
  Make({3, 4});
  EXPECT_EQ(drives.passes, 1);
  EXPECT_FALSE(backend.Shown());
  EXPECT_TRUE(Form1->Slots[0].Drive->Visible());
  EXPECT_EQ(Form1->Label157->Caption(), "2 Drives");
  // C's panel starts at 43, under the header, and is 41 high, so D's starts at 84.
  EXPECT_EQ(Form1->Slots[1].Drive->Top(), 84);
  EXPECT_EQ(Form1->ClientWidth(), 292);
  EXPECT_EQ(Form1->ClientHeight(), 331);
  EXPECT_EQ(backend.Title(), "Quenlow");
  EXPECT_EQ(backend.Position(), (Point{400, 103}));
}

TEST_F(MainWindow, PanelsStackByTheirTopsWithTheJustShownOneFirstOnATie) {
  // The drives in "first" answer during construction, those in "later" from the click on. Their
  // panels then enter a stack that has already closed up, which is where the order can differ from
  // the alphabet.
  struct Case {
    std::vector<DriveNumber> first, later;
    const char* stack;
  };
  const Case cases[] = {
      {{3, 6}, {5}, "CFE"},  // F took 84 while E kept its design top 125
      {{3, 5}, {4}, "CDE"},  // D's design top equals E's current one
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    Make(c.first);
    for (DriveNumber d : c.later) Answer(d);
    Form1->Click();
    EXPECT_EQ(Stack(), c.stack);
    TearDown();
    // The table still holds the drives of this case, which would otherwise answer in the next one.
    drives = CountingDrives{};
  }
}

TEST_F(MainWindow, AllPanelsStackUnderTheHeaderAboveTheFiller) {
  std::vector<DriveNumber> all;
  // 3 to 26 are the letters C to Z, one for each of the 24 slots.
  for (DriveNumber d = 3; d <= 26; ++d) all.push_back(d);
  Make(all);
  EXPECT_EQ(Form1->VelmarGroupBx1->Top(), 0);
  int top = 43;
  for (const TDriveSlot& s : Form1->Slots) {
    // Adding up the real heights shows that the panels touch, with no gap or overlap, without
    // assuming that they are equally high.
    EXPECT_EQ(s.Drive->Top(), top);
    top += s.Drive->Height();
  }
  EXPECT_EQ(top, 1047);
  EXPECT_EQ(Form1->Panel4->Top(), 1048);
}

// The count grows to the right from 8; the two totals keep their right edges at 94 and 185 and
// grow to the left, over the frames beside them when long.
TEST_F(MainWindow, TheHeaderFiguresGrowFromTheEdgesTheirAlignmentNames) {
  struct Case {
    std::int64_t totalBytes, freeBytes;
    const char *total, *free;
  };
  const Case cases[] = {
      {3 * MB, 1 * MB, "3", "1"},
      {123456 * MB, 65432 * MB, "123456", "65432"},
      {1056076 * MB, 1001414 * MB, "1056076", "1001414"},
  };
  for (const Case& c : cases) {
    Make({});
    EXPECT_EQ(Form1->Label158->Left() + Form1->Label158->Width(), 94) << "as defined";
    EXPECT_EQ(Form1->Label159->Left() + Form1->Label159->Width(), 185) << "as defined";
    // The table takes free bytes before total bytes, the reverse of the order in Case.
    drives.table.Set({3, c.freeBytes, c.totalBytes});
    Form1->Click();
    // Checked first because the edges below prove something only if the labels really hold the
    // new, longer figures.
    ASSERT_EQ(Form1->Label158->Caption(), c.total);
    ASSERT_EQ(Form1->Label159->Caption(), c.free);
    EXPECT_EQ(Form1->Label157->Left(), 8) << c.total;
    EXPECT_EQ(Form1->Label158->Left() + Form1->Label158->Width(), 94) << c.total;
    EXPECT_EQ(Form1->Label159->Left() + Form1->Label159->Width(), 185) << c.free;
    TearDown();
    drives = CountingDrives{};
  }
}

TEST_F(MainWindow, ResizeRuleFollowsTheOuterHeightAndPinsTheWidth) {
  Make({3});
  struct Case {
    int height, panelTop, boxHeight;
  };
  // Panel6 stands at the outer height less 78, and the scroll box is 16 less than that but not
  // below 0: 358 gives 280 and 264, while 80 gives 2 and 0. The panel's top itself is not limited,
  // so 60 gives -18.
  const Case cases[] = {{358, 280, 264}, {458, 380, 364}, {258, 180, 164}, {94, 16, 0}, {80, 2, 0}, {60, -18, 0}};
  for (const Case& c : cases) {
    Form1->SetBounds(Form1->Left(), Form1->Top(), 350, c.height);
    // A width of 350 was asked for; the form puts it back to 300.
    EXPECT_EQ(Form1->Width(), 300) << c.height;
    EXPECT_EQ(Form1->Panel6->Top(), c.panelTop) << c.height;
    EXPECT_EQ(Form1->ScrollBox1->Height(), c.boxHeight) << c.height;
    // 27 is the difference between outer and client height (358 - 331), and 17 is the strip's
    // distance from the client's bottom edge.
    EXPECT_EQ(Form1->VelmarGradientFill2->Top(), c.height - 27 - 17) << c.height;
  }
}

TEST_F(MainWindow, OnlyTheWindowsAndTheHeadersOwnSurfacesStartAPass) {
  Make({3});
  struct Case {
    const char* where;
    int x, y;
    bool pass;
  };
  // In the sums, 17 is the offset of the scroll box's content within the client area and the
  // second number is the point inside it. At 60 the drive panel is hit, since C's covers 43 to 84.
  const Case cases[] = {
      {"blue band above the bottom strip", 100, 312, true},
      {"header frame", 17 + 100, 17 + 0, true},
      {"header caption band", 17 + 20, 17 + 8, true},
      {"left side panel", 5, 100, false},
      {"right side panel", 285, 100, false},
      {"top strip", 100, 5, false},
      {"bottom strip", 100, 320, false},
      {"drive panel", 17 + 100, 17 + 60, false},
      {"foot panel", 100, 295, false},
      {"scroll box's empty area", 100, 200, false},
      {"header's drive count label", 17 + 10, 17 + 25, false},
  };
  for (const Case& c : cases) {
    // Construction and the earlier rows have already counted passes, so the difference is what
    // this click did.
    const int before = drives.passes;
    Click(c.x, c.y);
    EXPECT_EQ(drives.passes - before, c.pass ? 1 : 0) << c.where;
  }
}

TEST_F(MainWindow, AnErrorInAPassReachesTheErrorBoxAndTheTimerRunsOn) {
  Make({3});
  drives.throwOnNext = true;
  now += std::chrono::milliseconds(5000);
  app->ProcessTimers(now);
  ASSERT_EQ(backend.Errors().size(), 1u);
  // The error box ends the message with a full stop that the exception's text does not have.
  EXPECT_EQ(backend.Errors()[0].message, "The drive query failed.");
  const int before = drives.passes;
  now += std::chrono::milliseconds(5000);
  app->ProcessTimers(now);
  EXPECT_EQ(drives.passes, before + 1);
}

TEST_F(MainWindow, AnErrorInTheFirstPassStillMakesTheWindow) {
  // Has to be set before Make, since the first pass runs inside the construction.
  drives.throwOnNext = true;
  Make({3});
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(backend.Errors().size(), 1u);
}

TEST_F(MainWindow, TheTimerTicksEveryFiveSeconds) {
  Make({3});
  // One millisecond short of the interval must not tick; the single pass so far is the one from
  // the construction.
  now += std::chrono::milliseconds(4999);
  app->ProcessTimers(now);
  EXPECT_EQ(drives.passes, 1);
  now += std::chrono::milliseconds(1);
  app->ProcessTimers(now);
  EXPECT_EQ(drives.passes, 2);
}

TEST_F(MainWindow, ClosingEndsTheLoop) {
  Make({3});
  backend.Push(Event(WindowEvent::Kind::Close));
  EXPECT_FALSE(app->HandleMessage(0));
}

// A tick due as the window closes runs no pass.
TEST_F(MainWindow, ClosingWithATickDueRunsNoMorePass) {
  Make({3});
  now += std::chrono::milliseconds(5000);
  backend.Push(Event(WindowEvent::Kind::Close));
  // False tells the caller's loop to end. The close event is handled before the due timer, so the
  // count stays at the construction's one pass.
  EXPECT_FALSE(app->HandleMessage(0));
  EXPECT_EQ(drives.passes, 1);
}

TEST_F(MainWindow, ADriveAlmostFullIsToldOutsideTheWindowAfterThePass) {
  // 512 of 10240 MB free leaves 9728 used, exactly 95 %. Make adds C beside this drive, and C,
  // with a third of its space free, causes no notice.
  drives.table.Set({4, 512 * MB, 10240 * MB, "sdb1", "d: [DATA]"});
  Make({3});
  EXPECT_EQ(Form1->Slots[1].Gauge->PercentDone(), 95);
  ASSERT_EQ(backend.Notices().size(), 1u) << "the first pass, inside the construction";
  const TNotice& first = backend.Notices()[0];
  EXPECT_EQ(first.key, "drive:D");
  EXPECT_EQ(first.title, "Drive D: is almost full");
  EXPECT_EQ(first.text, "d: [DATA]\n512 MB free of 10240 MB (95 % used)");
  EXPECT_EQ(first.level, TNotice::Level::Warning);

  // 10140 of 10240 MB used is 99.02 %, shown as 99, and raises the level to Urgent. The key stays
  // the same, so both notices belong to one drive.
  drives.table.Set({4, 100 * MB, 10240 * MB, "sdb1", "d: [DATA]"});
  Form1->Click();
  ASSERT_EQ(backend.Notices().size(), 2u);
  EXPECT_EQ(backend.Notices()[1].key, "drive:D");
  EXPECT_EQ(backend.Notices()[1].text, "d: [DATA]\n100 MB free of 10240 MB (99 % used)");
  EXPECT_EQ(backend.Notices()[1].level, TNotice::Level::Urgent);

  // A drive that no longer answers has its notice withdrawn by key, and no new notice is sent.
  drives.table.Remove(4);
  Form1->Click();
  EXPECT_EQ(backend.Withdrawn(), std::vector<std::string>{"drive:D"});
  EXPECT_EQ(backend.Notices().size(), 2u);
}

TEST_F(MainWindow, WarningsOffTellNothing) {
  // Set before Make so that it already holds for the first pass. The drive is completely full, and
  // neither that pass nor the one from the click may tell it.
  TForm1::WarnAt = kWarningsOff;
  drives.table.Set({4, 0, 10240 * MB});
  Make({3});
  Form1->Click();
  EXPECT_TRUE(backend.Notices().empty());
}

TEST_F(MainWindow, SettingsProblemsGoToTheNoticeBoxOnceTheFirstFrameIsShown) {
  Make({3});
  TellAfterFirstFrame(*app, {"quenlow: q.ini:2: one", "quenlow: q.ini:5: two"});
  // Nothing is told yet, because no frame has been presented; the window has to be shown and one
  // round of the loop run first.
  EXPECT_TRUE(backend.Notices().empty());
  Form1->Show();
  now += std::chrono::milliseconds(1);
  EXPECT_TRUE(app->HandleMessage(0));
  EXPECT_GE(backend.PresentCount(), 1);
  ASSERT_EQ(backend.Notices().size(), 1u);
  EXPECT_EQ(backend.Notices()[0].key, "settings");
  // Both problems are joined by a newline into a single notice.
  EXPECT_EQ(backend.Notices()[0].text, "quenlow: q.ini:2: one\nquenlow: q.ini:5: two");
  EXPECT_EQ(backend.Notices()[0].level, TNotice::Level::Note);
  now += std::chrono::milliseconds(5);
  app->HandleMessage(0);
  EXPECT_EQ(backend.Notices().size(), 1u) << "told once";
}

// The percentage is computed in two places, and a notice must not name another figure than the
// gauge shows. The rows try a size of zero, more free than the size, fractions such as 94.9 %
// (1000 with 51 free), and a size beyond 32 bits.
TEST(GaugePercent, IsWhatTheGaugeDraws) {
  const struct {
    std::int64_t size, free;
  } cases[] = {{0, 0}, {0, 5},     {1000, 50},   {1000, 51}, {3, 1},
               {3, 0}, {100, 200}, {10240, 512}, {99999, 1}, {std::int64_t(1) << 40, 1}};
  for (const auto& c : cases) {
    TGauge gauge(nullptr);
    gauge.SetMaxValue(c.size);
    gauge.SetProgress(c.size - c.free);
    EXPECT_EQ(GaugePercent(c.size, c.free), gauge.PercentDone()) << c.size << " MB, " << c.free << " free";
  }
}

}  // namespace
