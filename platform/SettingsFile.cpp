/*
 * Reads an opened settings file whole and sets its text only after the last read has succeeded, so
 * a read error never leaves partial text behind.
 */
#include "platform/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <memory>

void TakeSettingsText(std::FILE* f, SettingsFile& file) {
  if (!f) {
    if (errno != ENOENT && errno != ENOTDIR) file.error = std::strerror(errno);
    return;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
  std::string text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
  if (std::ferror(f)) {
    file.error = std::strerror(errno);
    return;
  }
  file.text = std::move(text);
}
