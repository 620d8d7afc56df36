#include <cstdlib>
#include <string>

#include "platform/SettingsFile.h"
#include "platform/win32/Win32Utf8.h"

SettingsFile ReadSettingsFile() {
  SettingsFile file;
  // Read wide: the user's name, which the path holds, may lie outside the ANSI code page.
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (!appData || !appData[0]) return file;
  const std::wstring path = std::wstring(appData) + L"\\Quenlow\\quenlow.ini";
  file.path = Utf8FromWide(path);
  TakeSettingsText(_wfopen(path.c_str(), L"rb"), file);
  return file;
}

bool SettingsProblemsInNoticeBox() { return true; }
