/*
 * Checks how ChooseBackend settles on X11, on Wayland, or on Wayland with X11 to fall back on,
 * given a forced name and the session's display name, either of which may be null.
 */
#include <gtest/gtest.h>

#include "platform/linux/display/BackendChoice.h"

TEST(BackendChoice, FollowsTheSessionUnlessForced) {
  struct Case {
    const char* forced;
    const char* waylandDisplay;
    std::optional<BackendChoice> choice;
  };
  // A forced name outranks the session, and its case matters: wayland is taken, Wayland is not.
  const Case cases[] = {
      {nullptr, nullptr, BackendChoice::X11},
      {nullptr, "", BackendChoice::X11},
      {nullptr, "wayland-0", BackendChoice::WaylandElseX11},
      {"", "wayland-0", BackendChoice::WaylandElseX11},
      {"x11", "wayland-0", BackendChoice::X11},
      {"wayland", nullptr, BackendChoice::Wayland},
      {"wayland", "wayland-1", BackendChoice::Wayland},
      {"Wayland", "wayland-0", std::nullopt},
      {"gtk", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.forced ? c.forced : "(unset)") + " / " + (c.waylandDisplay ? c.waylandDisplay : "(unset)"));
    std::string error;
    EXPECT_EQ(ChooseBackend(c.forced, c.waylandDisplay, error), c.choice);
    EXPECT_EQ(error.empty(), c.choice.has_value()) << error;
  }
}
