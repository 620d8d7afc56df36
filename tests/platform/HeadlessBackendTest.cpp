/*
 * Checks the backend that keeps its window in memory: what it remembers of the window, which
 * pixels Present copies, the order of its events and the error boxes it records. Input comes in
 * through Push and SetClientSize and goes out through WaitEvent, and results are read back through
 * accessors, so nothing needs a display.
 */
#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"

TEST(HeadlessBackend, RemembersTheWindowAndAlwaysOpens) {
  HeadlessBackend b;
  ASSERT_TRUE(b.Create(120, 80, 292, 331, "Quenlow"));
  b.Show();
  EXPECT_EQ(b.Position(), (Point{120, 80}));
  EXPECT_EQ(b.ClientWidth(), 292);
  EXPECT_EQ(b.ClientHeight(), 331);
  EXPECT_EQ(b.Title(), "Quenlow");
  EXPECT_TRUE(b.Shown());
  EXPECT_EQ(b.Frame().across, 8);
  EXPECT_EQ(b.Frame().down, 27);
}

TEST(HeadlessBackend, PresentCopiesOnlyTheDirtyPart) {
  HeadlessBackend b;
  b.Create(0, 0, 4, 3, "Quenlow");
  b.Present(Surface(4, 3, 0x111111), {0, 0, 4, 3});
  // The rectangle covers columns 1 and 2 and rows 1 to 8. The surface has three rows, so rows 1
  // and 2 are copied.
  b.Present(Surface(4, 3, 0x222222), {1, 1, 3, 9});  // cut to the surface
  const char* const expected[] = {"1111", "1221", "1221"};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(b.Presented().at(x, y), expected[y][x] == '1' ? 0x111111u : 0x222222u) << x << "," << y;
  EXPECT_EQ(b.PresentCount(), 2);

  // Only column 4 is dirty, so pixel (1, 1) must still hold the colour of the second Present.
  b.Present(Surface(5, 2, 0x333333), {4, 0, 5, 2});  // a new size keeps what still fits
  EXPECT_EQ(b.Presented().width(), 5);
  EXPECT_EQ(b.Presented().at(1, 1), 0x222222u);
  EXPECT_EQ(b.Presented().at(4, 1), 0x333333u);
}

TEST(HeadlessBackend, HandsOutQueuedEventsInOrderAndNeverWaits) {
  HeadlessBackend b;
  b.Create(0, 0, 292, 331, "Quenlow");
  WindowEvent down;
  down.kind = WindowEvent::Kind::MouseDown;
  down.x = 7;
  b.Push(down);
  // Queues a Resize event behind the mouse event and changes the client size too.
  b.SetClientSize(292, 400);

  const auto first = b.WaitEvent(-1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, WindowEvent::Kind::MouseDown);
  EXPECT_EQ(first->x, 7);
  const auto second = b.WaitEvent(-1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kind, WindowEvent::Kind::Resize);
  EXPECT_EQ(second->width, 292);
  EXPECT_EQ(second->height, 400);
  EXPECT_EQ(b.ClientHeight(), 400);
  // The queue is empty now. A wait of -1 has no time limit elsewhere, but here it comes back with
  // nothing.
  EXPECT_FALSE(b.WaitEvent(-1));
}

TEST(HeadlessBackend, RecordsErrorBoxes) {
  HeadlessBackend b;
  b.ShowError("Quenlow", "Drive D: is not ready.");
  b.ShowError("Quenlow", "Again.");
  ASSERT_EQ(b.Errors().size(), 2u);
  EXPECT_EQ(b.Errors()[0].title, "Quenlow");
  EXPECT_EQ(b.Errors()[0].message, "Drive D: is not ready.");
  EXPECT_EQ(b.Errors()[1].message, "Again.");
}
