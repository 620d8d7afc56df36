/*
 * Points APPDATA at a temporary folder with a non-ASCII name, reads the settings once before the
 * file exists and once after writing it, then restores the variable and deletes the folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/SettingsFile.h"
#include "platform/win32/Win32Headers.h"

namespace {

// A user whose name lies outside the ANSI code page: the file is found and read by its wide path.
TEST(Win32SettingsFile, IsReadFromAppDataByItsWidePath) {
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::filesystem::path appData = std::filesystem::path(temp) / L"quenlow-\x0414\x0438\x0441\x043a-\x65e5";
  std::filesystem::create_directories(appData / L"Quenlow");
  const wchar_t* before = _wgetenv(L"APPDATA");
  // Copied before the variable is changed, since _wputenv_s may invalidate the pointer _wgetenv
  // returned.
  const std::wstring saved = before ? before : L"";
  ASSERT_EQ(_wputenv_s(L"APPDATA", appData.c_str()), 0);

  // The folder exists but the file does not: no text, yet no error either, and the path is still
  // reported.
  const SettingsFile missing = ReadSettingsFile();
  EXPECT_FALSE(missing.text);
  EXPECT_EQ(missing.error, "");
  // The path comes back as UTF-8: U+65E5 becomes e6 97 a5.
  EXPECT_TRUE(missing.path.ends_with("quenlow-\xd0\x94\xd0\xb8\xd1\x81\xd0\xba-\xe6\x97\xa5\\Quenlow\\quenlow.ini"))
      << missing.path;

  // Binary mode, because text mode would write "\r\n" as "\r\r\n".
  std::FILE* f = _wfopen((appData / L"Quenlow" / L"quenlow.ini").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("warn-at = 90\r\n", f);
  std::fclose(f);
  EXPECT_EQ(ReadSettingsFile().text, "warn-at = 90\r\n");

  _wputenv_s(L"APPDATA", saved.c_str());
  std::filesystem::remove_all(appData);
}

}  // namespace
