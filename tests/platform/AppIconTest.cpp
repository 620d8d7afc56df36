#include "platform/AppIcon.h"

#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/Png.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

int Alpha(Pixel p) { return int(p >> 24); }

TEST(AppIcon, IsOpaqueOnTheDriveAndGaugeAndTransparentAroundThem) {
  for (int size : kSizes) {
    SCOPED_TRACE(std::to_string(size) + " px");
    const Surface icon = DrawAppIcon(size);
    ASSERT_TRUE(icon.hasAlpha());
    ASSERT_EQ(icon.width(), size);
    ASSERT_EQ(icon.height(), size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Pixel p = icon.at(x, y);
        ASSERT_TRUE(Alpha(p) == 0xFF || p == 0) << x << "," << y << ": " << std::hex << p;
        // No picture on the outermost ring, so the desktop's own background shows there.
        const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
        if (edge) {
          ASSERT_EQ(p, 0u) << x << "," << y;
        }
      }
    }
    // Down the middle: gap, drive, gap, gauge, gap, in that order.
    std::string runs;
    for (int y = 0; y < size; ++y) {
      const char kind = Alpha(icon.at(size / 2, y)) ? '#' : '.';
      if (runs.empty() || runs.back() != kind) runs += kind;
    }
    EXPECT_EQ(runs, ".#.#.");
    // The gauge is a third of the way along: blue on its used part, white past it.
    const int gaugeRow = size * 24 / 32;
    EXPECT_EQ(icon.at(size / 3, gaugeRow), 0xFF0000FFu);
    EXPECT_EQ(icon.at(size * 26 / 32, gaugeRow), 0xFFFFFFFFu);
  }
}

// Reads a PNG as RGBA with libpng itself, so that its alpha is seen.
std::vector<Pixel> ReadArgb(const std::string& path, bool* fileHasAlpha) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  *fileHasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
  std::vector<Pixel> pixels(std::size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

TEST(AppIcon, WritesAsAPngWithAlphaOnlyWhenTheSurfaceHasIt) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "app-icon";
  std::filesystem::create_directories(dir);
  for (bool withAlpha : {true, false}) {
    SCOPED_TRACE(withAlpha ? "with alpha" : "without");
    Surface icon = DrawAppIcon(48);
    icon.SetHasAlpha(withAlpha);
    const std::string path = dir / "icon.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, icon, &error)) << error;

    bool fileHasAlpha = !withAlpha;
    const std::vector<Pixel> read = ReadArgb(path, &fileHasAlpha);
    EXPECT_EQ(fileHasAlpha, withAlpha);
    std::vector<Pixel> expected = icon.pixels();
    if (!withAlpha)
      for (Pixel& p : expected) p |= 0xFF000000;  // written opaque, whatever the top byte held
    EXPECT_EQ(read, expected);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
