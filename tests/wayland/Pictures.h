#pragma once
#include <fstream>
#include <optional>
#include <string>

#include "gfx/Png.h"
#include "gfx/Surface.h"
#include "tests/e2e/EndToEnd.h"
#include "tests/support/RunCommand.h"

inline constexpr int kClientHeight = 331;
inline constexpr int kFrameDown = 27;

// Where `part` lies in `whole`, pixel for pixel (the colours; a screenshot's top byte is its alpha)
// but for a rim of `rim` pixels along its edges.
inline std::optional<Point> Find(const Surface& whole, const Surface& part, int rim) {
  constexpr Pixel rgb = 0xFFFFFF;
  for (int y = 0; y + part.height() <= whole.height(); ++y)
    for (int x = 0; x + part.width() <= whole.width(); ++x) {
      bool same = true;
      for (int v = rim; v < part.height() - rim && same; ++v)
        for (int u = rim; u < part.width() - rim && same; ++u)
          same = ((whole.at(x + u, y + v) ^ part.at(u, v)) & rgb) == 0;
      if (same) return Point{x, y};
    }
  return std::nullopt;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// quenlow-render's picture of the window on this machine's drives at `scale` (a decimal), its
// client area `clientHeight` high.
inline std::optional<Surface> Rendering(const std::string& dir, const std::string& scale, int clientHeight = kClientHeight) {
  const std::string out = dir + "/rendering.png";
  if (!Shell(kBin + "/quenlow-render window --live " + out + " --height " + std::to_string(clientHeight + kFrameDown) +
             " --scale " + scale))
    return std::nullopt;
  return ReadPng(out);
}
