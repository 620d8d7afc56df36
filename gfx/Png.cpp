#include "gfx/Png.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <png.h>

namespace {

// Large enough for any window, small enough that a damaged header cannot exhaust memory.
constexpr std::size_t kMaxPixels = std::size_t(1) << 26;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Unique per process and call; a second writer of the same target cannot share it.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + ".part-" + std::to_string(ticks) + "-" + std::to_string(counter++);
}

}  // namespace

bool WritePng(const std::string& path, const Surface& surface, std::string* error) {
  return WritePng(path, surface, surface.bounds(), error);
}

bool WritePng(const std::string& path, const Surface& surface, const Rect& part, std::string* error) {
  const Rect r = part.intersected(surface.bounds());
  if (r.empty()) return Fail(error, path + ": nothing to write");

  std::vector<png_byte> rgb(std::size_t(r.width()) * std::size_t(r.height()) * 3);
  png_byte* out = rgb.data();
  for (int y = r.top; y < r.bottom; ++y) {
    for (const Pixel* p = surface.row(y) + r.left; p != surface.row(y) + r.right; ++p) {
      *out++ = png_byte(*p >> 16);
      *out++ = png_byte(*p >> 8);
      *out++ = png_byte(*p);
    }
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(r.width());
  image.height = png_uint_32(r.height());
  image.format = PNG_FORMAT_RGB;

  const std::string temporary = TemporaryName(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return Fail(error, temporary + ": " + std::strerror(errno));
  const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  std::string why = written ? "" : image.message;
  png_image_free(&image);
  if (std::fclose(file) != 0 && written) why = std::strerror(errno);
  std::error_code ec;
  if (why.empty()) {
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    why = ec.message();
  }
  std::filesystem::remove(temporary, ec);
  return Fail(error, path + ": " + why);
}

std::optional<Surface> ReadPng(const std::string& path, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    Fail(error, path + ": " + image.message);
    return std::nullopt;
  }
  if (std::size_t(image.width) * std::size_t(image.height) > kMaxPixels) {
    png_image_free(&image);
    Fail(error, path + ": image too large");
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    Fail(error, path + ": " + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  Surface surface(int(image.width), int(image.height));
  const png_byte* in = rgba.data();
  for (int y = 0; y < surface.height(); ++y) {
    for (Pixel* p = surface.row(y); p != surface.row(y) + surface.width(); ++p, in += 4)
      *p = Pixel(in[0]) << 16 | Pixel(in[1]) << 8 | in[2];
  }
  return surface;
}
