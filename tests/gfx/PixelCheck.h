/*
 * Compares a whole surface with a two-colour rule, so a drawing test catches stray pixels as well
 * as missing ones.
 */
#pragma once
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gfx/Surface.h"

inline constexpr Pixel kWhite = 0xFFFFFF;

// Every pixel of the surface against an inside/outside rule; reports the first few that break it.
inline testing::AssertionResult PixelsFollow(const Surface& s, const std::function<bool(int, int)>& inside,
                                             Pixel in, Pixel out) {
  std::string wrong;
  int count = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const Pixel want = inside(x, y) ? in : out;
      // The count rises at each mismatch, even past eight, so the message gives the full total but
      // lists eight pixels at most.
      if (s.at(x, y) != want && count++ < 8) {
        wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" +
                 std::to_string(s.at(x, y)) + " want " + std::to_string(want);
      }
    }
  }
  if (count == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << count << " pixels wrong:" << wrong;
}
