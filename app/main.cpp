// Quenlow: the capacity of every drive from C to Z in one window.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/CommandLine.h"
#include "app/Settings.h"
#include "app/StartupThread.h"
#include "app/Unit1.h"
#include "platform/CommandLineOutput.h"
#include "platform/DriveList.h"
#include "platform/SettingsFile.h"
#include "platform/WindowSystem.h"
#include "ui/TApplication.h"

int main(int argc, char** argv) {
  CommandLineOptions options;
  if (const std::optional<CommandLineAnswer> answer = AnswerCommandLine(argc, argv, options))
    return ShowCommandLineAnswer(answer->status, answer->text);
  // The faces open and the drives are listed, each on a thread of its own, while the window system
  // connects and the settings file is read.
  std::unique_ptr<DriveList> drives;
  StartupThread faces(TForm1::OpenFaces);
  StartupThread listing([&drives] { drives = OpenDriveList(); });
  std::string error;
  const std::unique_ptr<WindowBackend> backend = OpenWindowSystem(error);
  const Settings settings = LoadSettings(ReadSettingsFile());
  TForm1::WarnAt = options.warnAt.value_or(settings.warnAt);
  TForm1::WarnBelow = options.warnBelow.value_or(settings.warnBelow);
  TForm1::Ignore = settings.ignore;
  const bool problemsInBox = SettingsProblemsInNoticeBox();
  if (!problemsInBox)
    for (const std::string& problem : settings.problems) std::fprintf(stderr, "%s\n", problem.c_str());
  if (backend) error = faces.Wait();
  if (error.empty()) error = listing.Wait();
  if (!error.empty()) {
    std::fprintf(stderr, "quenlow: %s\n", error.c_str());
    return 1;
  }
  TForm1::Drives = drives.get();
  TDriveComboBox::DefaultSource = drives.get();

  TApplication app(*backend);
  backend->ModalStep = [&app] { return app.HandleMessage(0); };
  Application->Initialize();
  // A window the system refuses to make ends the program here, rather than leaving it running
  // with nothing on the screen; the line goes where a GUI program on Windows can be heard.
  try {
    Application->CreateForm(Form1);
    backend->SetAccessibleRoot(Form1);
    if (problemsInBox && !settings.problems.empty()) TellAfterFirstFrame(app, settings.problems);
    Application->Run();
  } catch (const std::runtime_error& e) {
    backend->SetAccessibleRoot(nullptr);
    return ShowCommandLineAnswer(1, std::string("quenlow: ") + e.what() + "\n");
  }
  backend->SetAccessibleRoot(nullptr);
  return 0;
}
