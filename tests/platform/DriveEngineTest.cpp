/*
 * Runs a DriveEngine over a scripted DriveSystem to check its passes, its deadline, the reuse of
 * its workers, its drive list and the identity it gives each drive. A test writes the layout and
 * the answers into a shared State, opens the engine, calls StartPass and then reads figures, which
 * is where a drive's answer or its failure (-1) shows. A new layout reaches the engine when
 * `changed` is set before a StartPass. The Barrier in the State holds queries back, so a test
 * decides when they return, and thread counts show which workers are still alive.
 */
#include "platform/DriveEngine.h"

#include <gtest/gtest.h>

#include "MountHelpers.h"
#include "platform/ThreadWorker.h"

namespace {

using namespace std::chrono_literals;

// The two figures differ, so a test would notice if one were returned for the other.
constexpr SpaceFigures kAnswer{2 << 20, 3 << 20};

// Drives the test lays out, asked through `barrier`: a drive that may block by a ThreadWorker.
struct FakeSystem final : DriveSystem {
  // Shared between the test, the system the engine owns and the workers' queries, since a held
  // query can outlive the engine.
  struct State {
    Layout next;
    // True at first, so that the first Update hands over the layout the test has prepared.
    bool changed = true;
    int updates = 0;
    int workersMade = 0;
    bool noWorkers = false;  // as when no thread can be had
    std::optional<DriveView> answeredView;
    std::string answeredVolume;
    std::shared_ptr<Barrier> barrier = std::make_shared<Barrier>(1);
  };
  explicit FakeSystem(std::shared_ptr<State> state) : FState(std::move(state)) {}

  bool Update(Layout& layout) override {
    // Counted even when nothing changed, so a test can prove that a call did not ask for the
    // layout at all.
    ++FState->updates;
    // The exchange clears the flag, so one change is reported once. The caller's layout is left as
    // it was when there is nothing new.
    if (!std::exchange(FState->changed, false)) return false;
    layout = FState->next;
    return true;
  }
  // The inline path, for drives that are not marked as able to block. It does not go through the
  // barrier, so it answers at once even while workers are held.
  DriveAnswer Ask(DriveNumber, const Drive&) override {
    return {kAnswer, FState->answeredView, FState->answeredVolume};
  }
  std::unique_ptr<DriveWorker> MakeWorker(DriveNumber, const Drive&) override {
    if (FState->noWorkers) return nullptr;
    ++FState->workersMade;
    // The query copies the shared pointer rather than `this`: the FakeSystem goes with its engine,
    // but the State has to last until a held query has returned.
    return ThreadWorker::Open([state = FState] {
      return state->barrier->Pass() ? DriveAnswer{kAnswer, state->answeredView, state->answeredVolume, false} : DriveAnswer{};
    });
  }
  char CurrentDrive() override { return 0; }

  std::shared_ptr<State> FState;
};

// A drive that goes through a worker, as the `true` says. The key tells one filesystem from
// another, so the same letter with another key is a new drive to the engine.
DriveSystem::Drive Watched(std::string key = "k") {
  return {std::move(key), true, DriveView{TDriveType::dtNetwork, "x"}, {}, false};
}

// A deadline no answer misses, however slow the machine, where the case is not about the deadline.
constexpr auto kPatient = 60s;
// The deadline the program has, for the cases whose query is held (by the barrier) past it.
constexpr auto kShort = 300ms;

// The engine takes ownership of the system, and the test keeps its hold on it through the State.
std::unique_ptr<DriveEngine> Open(const std::shared_ptr<FakeSystem::State>& state,
                                  std::chrono::milliseconds timeout = kPatient) {
  return std::make_unique<DriveEngine>(std::make_unique<FakeSystem>(state), timeout);
}

TEST(DriveEngine, APassHasTheQueriesOfAllItsDrivesOutTogether) {
  // No query answers until all twenty are out: one after another, the first would fail.
  auto state = std::make_shared<FakeSystem::State>();
  state->barrier = std::make_shared<Barrier>(20);
  for (DriveNumber d = 4; d < 24; ++d) state->next[d] = Watched();
  // Taken before the engine exists, so that later differences are the workers' threads.
  const int threads = BaselineThreadCount();
  auto drives = Open(state);
  for (int pass = 0; pass < 2; ++pass) {
    // Two passes over twenty drives read 80 figures but make 20 x 2 = 40 queries, because the free
    // and the total bytes of a drive come from one answer.
    drives->StartPass();
    for (DriveNumber d = 4; d < 24; ++d) {
      EXPECT_EQ(drives->DriveFreeBytes(d), kAnswer.freeBytes) << d;
      EXPECT_EQ(drives->DriveTotalBytes(d), kAnswer.totalBytes) << d;
    }
  }
  EXPECT_EQ(state->barrier->Calls(), 40) << "one query per drive and pass";
  EXPECT_EQ(state->workersMade, 20) << "every pass reuses the workers";
  drives.reset();
  // Polled, because a worker's thread may need a moment to finish after the engine has gone.
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads; })) << "the workers end with the drives";
}

TEST(DriveEngine, AStuckQueryStaysTheDrivesOneQueryUntilItReturns) {
  auto state = std::make_shared<FakeSystem::State>();
  state->barrier = std::make_shared<Barrier>(2);  // never reached by one drive: held until opened
  state->next[4] = Watched("first");
  const int threads = BaselineThreadCount();
  const auto drives = Open(state, kShort);
  // The first pass waits out its 300 ms and fails. The two after it find the worker still busy and
  // fail without a second query, which is why the count below stays at 1.
  for (int pass = 0; pass < 3; ++pass) {
    drives->StartPass();
    EXPECT_EQ(drives->DriveFreeBytes(4), -1);
  }
  EXPECT_EQ(state->barrier->Calls(), 1);

  // Another filesystem takes the letter: it gets no worker while the old query is out.
  state->next[4] = Watched("second");
  // Without this flag Update would keep the old layout and the new key would go unseen.
  state->changed = true;
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(4), -1);
  EXPECT_EQ(state->workersMade, 1);
  // The one extra thread is the old worker, still held in its query.
  EXPECT_EQ(ThreadCount(), threads + 1);

  state->barrier->Open();
  // Each round is a whole new pass. The rounds fail for as long as the old query is out, and once
  // it has returned a pass can make the second worker and get its answer.
  EXPECT_TRUE(WaitFor([&] {
    drives->StartPass();
    return drives->DriveFreeBytes(4) == kAnswer.freeBytes;
  }));
  EXPECT_EQ(state->workersMade, 2);
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads + 1; })) << "the old worker has ended";

  // The drive goes: its worker ends.
  state->next[4].reset();
  state->changed = true;
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(4), -1);
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads; }));
}

TEST(DriveEngine, DestroyingItWaitsForNoQuery) {
  auto state = std::make_shared<FakeSystem::State>();
  state->barrier = std::make_shared<Barrier>(2);
  state->next[4] = Watched();
  const int threads = BaselineThreadCount();
  {
    // The inner scope destroys the engine while its query is held. If the destructor waited for
    // the worker, the extra thread would not still be there at the count that follows.
    const auto drives = Open(state, kShort);
    drives->StartPass();
    EXPECT_EQ(drives->DriveFreeBytes(4), -1);
  }
  EXPECT_EQ(ThreadCount(), threads + 1);
  state->barrier->Open();
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threads; }));
}

TEST(DriveEngine, ADriveWithNoWorkerToBeHadFailsUntilOneIs) {
  auto state = std::make_shared<FakeSystem::State>();
  state->barrier->Open();
  state->next[4] = Watched();
  // MakeWorker now returns null. The drive fails with -1 for both figures, and the next pass has
  // to try again rather than remember the failure.
  state->noWorkers = true;
  const auto drives = Open(state);
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(4), -1);
  EXPECT_EQ(drives->DriveTotalBytes(4), -1);
  state->noWorkers = false;
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(4), kAnswer.freeBytes);
}

TEST(DriveEngine, TheListComesFromThePassesReadingOrFromTheAnswers) {
  auto state = std::make_shared<FakeSystem::State>();
  state->barrier->Open();
  state->next[3] = DriveSystem::Drive{"c", false, DriveView{TDriveType::dtFixed, "c: /"}, {}, false};
  // The layout holds no view for this drive, so it cannot be listed until an answer brings one.
  state->next[4] = DriveSystem::Drive{"d", true, std::nullopt, {}, false};  // the answers tell
  state->answeredView = DriveView{TDriveType::dtCDROM, "d: [DISC]"};
  const auto drives = Open(state);
  const auto names = [&] {
    std::string out;
    for (const TDriveItem& item : drives->Drives()) out += item.Name + ";";
    return out;
  };
  EXPECT_EQ(names(), "c: /;") << "D has not answered yet";
  // Kept from before D's answer: the list grows when the answer comes in, and the generation has
  // to move with it though the layout did not change.
  const unsigned generation = drives->Generation();
  drives->StartPass();
  // Reading the figure collects D's answer, and the view in that answer puts D on the list.
  EXPECT_EQ(drives->DriveFreeBytes(4), kAnswer.freeBytes);
  EXPECT_EQ(names(), "c: /;d: [DISC];");
  EXPECT_NE(drives->Generation(), generation);

  // The drive view asks in the middle of a pass: that reads nothing.
  const int updates = state->updates;
  state->next[3].reset();
  state->changed = true;
  drives->StartPass();
  EXPECT_EQ(drives->DriveFreeBytes(3), -1);
  // C comes back under a new name after the pass has read the layout. The list and the figures
  // must go on showing C as gone, and the update count shows that StartPass made the one reading.
  state->next[3] = DriveSystem::Drive{"c2", false, DriveView{TDriveType::dtFixed, "c: /new"}, {}, false};
  state->changed = true;
  EXPECT_EQ(names(), "d: [DISC];");
  EXPECT_EQ(drives->DriveTotalBytes(3), -1);
  EXPECT_EQ(state->updates, updates + 1);
}

TEST(DriveEngine, ADriveIsItsKeyAndTheVolumeItLastAnsweredWithNamedAsItsViewShowsIt) {
  auto state = std::make_shared<FakeSystem::State>();
  state->barrier->Open();
  state->next[3] = DriveSystem::Drive{"c", false, DriveView{TDriveType::dtFixed, "c: /"}, {}, false};
  state->next[4] = DriveSystem::Drive{"D", false, std::nullopt, {}, false};  // the answers tell
  const auto drives = Open(state);
  // The three parts are joined with bars, so a drive with no identity reads "||".
  const auto identity = [&](DriveNumber d) {
    const DriveIdentity id = drives->Identify(d);
    return std::string(id.key) + "|" + std::string(id.volume) + "|" + std::string(id.name);
  };
  EXPECT_EQ(identity(4), "||") << "D has not answered yet";

  state->answeredView = DriveView{TDriveType::dtRemovable, "d: [STICK]"};
  state->answeredVolume = "1234-ABCD";
  drives->StartPass();
  // Asked for its answer, not its figure: the volume comes with the answer, so C has none until it
  // has been asked.
  drives->DriveFreeBytes(3);
  EXPECT_EQ(drives->DriveFreeBytes(4), kAnswer.freeBytes);
  EXPECT_EQ(identity(3), "c|1234-ABCD|c: /") << "the fake answers every drive with the volume";
  EXPECT_EQ(identity(4), "D|1234-ABCD|d: [STICK]");

  // The key stays and the volume changes, as when another disc is put into the same drive. The
  // identity has to follow the newest answer.
  state->answeredVolume = "5678-EF01";
  drives->StartPass();
  drives->DriveFreeBytes(4);
  EXPECT_EQ(identity(4), "D|5678-EF01|d: [STICK]");

  // An answer without a view means nothing is at the letter, so key and volume must go as well as
  // the name. C goes the other way, by leaving the layout.
  state->answeredView.reset();  // no drive at the letter now
  state->next[3].reset();
  state->changed = true;
  drives->StartPass();
  drives->DriveFreeBytes(3);
  drives->DriveFreeBytes(4);
  EXPECT_EQ(identity(3), "||");
  EXPECT_EQ(identity(4), "||");
}

// A worker that answers one query and then has ended, as one whose process was killed.
struct OneQueryWorker final : DriveWorker {
  std::unique_ptr<DriveWorker> inner = ThreadWorker::Open([] { return DriveAnswer{kAnswer, {}, {}, false}; });
  int starts = 0;
  bool Busy() override { return inner->Busy(); }
  // The counter comes first, so the inner worker is started once. The second Start returns false,
  // which tells the engine that this worker has ended.
  bool Start() override { return ++starts == 1 && inner->Start(); }
  std::optional<DriveAnswer> Wait(Clock::time_point deadline) override { return inner->Wait(deadline); }
};

TEST(DriveEngine, AWorkerThatHasEndedIsReplacedInThePass) {
  struct System final : DriveSystem {
    int made = 0;
    bool Update(Layout& layout) override {
      // Fills the slot once and reports no change after that, so the later passes differ in their
      // workers alone.
      if (layout[4]) return false;
      layout[4] = Watched();
      return true;
    }
    DriveAnswer Ask(DriveNumber, const Drive&) override { return {}; }
    std::unique_ptr<DriveWorker> MakeWorker(DriveNumber, const Drive&) override {
      ++made;
      return std::make_unique<OneQueryWorker>();
    }
    char CurrentDrive() override { return 0; }
  };
  auto owned = std::make_unique<System>();
  // Taken before the pointer is moved. It stays valid because the engine, which owns the system
  // from then on, lives to the end of the test.
  System& system = *owned;
  DriveEngine drives(std::move(owned), kPatient);
  for (int pass = 0; pass < 3; ++pass) {
    drives.StartPass();
    EXPECT_EQ(drives.DriveFreeBytes(4), kAnswer.freeBytes) << pass;
  }
  // Each worker serves one query, so the second and third pass each meet a refused Start and make
  // another worker: 1 + 1 + 1 = 3. The figures are right in each pass because the replacement is
  // asked within it.
  EXPECT_EQ(system.made, 3);
}

}  // namespace
