// Quenlow: the capacity of every drive from C to Z in one window.
#include <cstdio>

#include "app/Unit1.h"
#include "platform/DriveList.h"
#include "platform/x11/X11Backend.h"
#include "ui/TApplication.h"

int main() {
  X11Backend backend;
  if (!backend.Connect()) {
    std::fprintf(stderr, "quenlow: %s\n", backend.Error().c_str());
    return 1;
  }
  const std::unique_ptr<DriveList> drives = OpenDriveList();
  TForm1::Drives = drives.get();
  TDriveComboBox::DefaultSource = drives.get();

  TApplication app(backend);
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
