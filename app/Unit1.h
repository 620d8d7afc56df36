#pragma once
#include <array>

#include "controls/TVelmarGradientFill.h"
#include "controls/TVelmarGroupBx.h"
#include "survey/DriveSpace.h"
#include "survey/DriveWarnings.h"
#include "ui/TBevel.h"
#include "ui/TDriveComboBox.h"
#include "ui/TForm.h"
#include "ui/TGauge.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"
#include "ui/TProgressBar.h"
#include "ui/TScrollBox.h"
#include "ui/TTimer.h"

// The controls of one drive letter's panel.
struct TDriveSlot {
  TPanel* Drive = nullptr;  // DriveN
  TLabel* DriveLabel = nullptr;
  TLabel* SizeLabel = nullptr;
  TLabel* Size = nullptr;  // SizeN
  TLabel* FreeLabel = nullptr;
  TLabel* Free = nullptr;  // FreeN
  TGauge* Gauge = nullptr;
  TLabel* UsedLabel = nullptr;
  TBevel* Bevel = nullptr;
  TPanel* ClipPanel = nullptr;
  TDriveComboBox* DriveComboBox = nullptr;  // DriveComboBoxN
};

// The main window.
class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner);

  // Opens the faces the window is drawn in, so that the first paint finds them open. Safe on a
  // thread of its own while nothing else draws text.
  static void OpenFaces();

  // Where the survey asks about drives; set before the form is made.
  static DriveSpace* Drives;
  // When a drive warns that it is almost full (kWarningsOff: never); set before the form is made.
  static int WarnAt;
  static std::int64_t WarnBelow;            // the amount, or kAmountOff
  static std::vector<std::string> Ignore;   // places never warned of

  TVelmarGradientFill* VelmarGradientFill1 = nullptr;
  TVelmarGradientFill* VelmarGradientFill2 = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  TVelmarGroupBx* VelmarGroupBx1 = nullptr;
  TBevel* Bevel79 = nullptr;
  TBevel* Bevel80 = nullptr;
  TLabel* Label157 = nullptr;
  TLabel* Label158 = nullptr;
  TBevel* Bevel81 = nullptr;
  TLabel* Label159 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label7 = nullptr;
  std::array<TDriveSlot, 24> Slots;  // C to Z
  TPanel* Panel4 = nullptr;
  TPanel* Panel6 = nullptr;
  TLabel* Label9 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TPanel* Panel3 = nullptr;
  TPanel* Panel1 = nullptr;
  TTimer* Timer1 = nullptr;

  // One survey pass over the drives C to Z.
  void FormClick(TObject* Sender);
  // F5 refreshes as a click on the header does; the paging keys scroll the drive list.
  void FormKeyDown(TObject* Sender, TKey key, bool repeat);
  // Keeps the scroll box and the foot panel fitted to the height, and the width at 300.
  void FormResize(TObject* Sender);

 private:
  DriveWarnings FWarnings{WarningRule{WarnAt, WarnBelow, Ignore}};
};

extern TForm1* Form1;
