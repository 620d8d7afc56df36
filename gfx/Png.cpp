#include "gfx/Png.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <png.h>

namespace {

// Large enough for any window, small enough that a damaged header cannot exhaust memory.
constexpr std::size_t kMaxImagePixels = std::size_t(1) << 26;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// What a write to `path` replaces: symbolic links followed to the end of the chain, as opening
// the path would follow them, where the name that ends it need not exist yet.
struct Target {
  std::string path;
  bool exists = false;
  struct stat st {};
  int error = 0;  // errno when the chain cannot be followed
};

Target FinalTarget(std::string path) {
  constexpr int kMaxLinks = 40;  // as the kernel allows
  for (int links = 0; links <= kMaxLinks; ++links) {
    Target t{path};
    if (::lstat(path.c_str(), &t.st) != 0) {
      if (errno != ENOENT) t.error = errno;
      return t;
    }
    t.exists = true;
    if (!S_ISLNK(t.st.st_mode)) return t;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    if (n < 0 || std::size_t(n) == sizeof link) return {path, false, {}, n < 0 ? errno : ENAMETOOLONG};
    const std::filesystem::path next(std::string(link, std::size_t(n)));
    path = next.is_absolute() ? next.string() : (std::filesystem::path(path).parent_path() / next).string();
  }
  return {path, false, {}, ELOOP};
}

// The mode a file that open() creates would get: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the PNG to a new file beside `target` with a short name (so that a target name of any
// legal length still works) and renames it over the target. Returns why not, or an empty text.
std::string WriteBeside(const Target& target, png_image& image, const std::vector<png_byte>& rgb) {
  const std::string folder = std::filesystem::path(target.path).parent_path().string();
  std::string temporary = (folder.empty() ? "." : folder) + "/.quenlow-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string why;
  if (::fchmod(fd, target.exists ? target.st.st_mode & 07777 : NewFileMode()) != 0) why = std::strerror(errno);
  std::FILE* file = why.empty() ? ::fdopen(fd, "wb") : nullptr;
  if (!file) {
    if (why.empty()) why = std::strerror(errno);
    ::close(fd);
  } else {
    if (!png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr)) {
      // A failed write leaves its errno; libpng's way out after it does not touch errno.
      why = std::ferror(file) ? std::strerror(errno) : image.message;
    } else if (std::fflush(file) != 0 || ::fsync(fd) != 0) {
      why = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && why.empty()) why = std::strerror(errno);
  }
  if (why.empty() && ::rename(temporary.c_str(), target.path.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) ::unlink(temporary.c_str());
  return why;
}

}  // namespace

bool WritePng(const std::string& path, const Surface& surface, std::string* error) {
  return WritePng(path, surface, surface.bounds(), error);
}

bool WritePng(const std::string& path, const Surface& surface, const Rect& part, std::string* error) {
  const Rect r = part.intersected(surface.bounds());
  if (r.empty()) return Fail(error, path + ": nothing to write");
  const Target target = FinalTarget(path);
  if (target.error) return Fail(error, path + ": " + std::strerror(target.error));
  if (target.exists && !S_ISREG(target.st.st_mode)) return Fail(error, path + ": not a regular file, left as it is");

  const bool alpha = surface.hasAlpha();
  std::vector<png_byte> rgb(std::size_t(r.width()) * std::size_t(r.height()) * (alpha ? 4 : 3));
  png_byte* out = rgb.data();
  for (int y = r.top; y < r.bottom; ++y) {
    for (const Pixel* p = surface.row(y) + r.left; p != surface.row(y) + r.right; ++p) {
      *out++ = png_byte(*p >> 16);
      *out++ = png_byte(*p >> 8);
      *out++ = png_byte(*p);
      if (alpha) *out++ = png_byte(*p >> 24);
    }
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(r.width());
  image.height = png_uint_32(r.height());
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

  const std::string why = WriteBeside(target, image, rgb);
  png_image_free(&image);
  return why.empty() || Fail(error, path + ": " + why);
}

std::optional<Surface> ReadPng(const std::string& path, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    Fail(error, path + ": " + image.message);
    return std::nullopt;
  }
  if (std::size_t(image.width) * std::size_t(image.height) > kMaxImagePixels) {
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
