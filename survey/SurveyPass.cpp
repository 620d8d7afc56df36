#include "survey/SurveyPass.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "survey/DriveSlots.h"

namespace {

// A number in plain decimal ("%d"), then a suffix: the short texts the pass writes, made on the
// stack since a pass runs every few seconds for the program's whole life.
class Text {
 public:
  explicit Text(std::int64_t value, std::string_view suffix = "") {
    char* end = std::to_chars(FChars, FChars + kDigits, value).ptr;
    std::memcpy(end, suffix.data(), suffix.size());
    FSize = std::size_t(end - FChars) + suffix.size();
  }
  operator std::string_view() const { return {FChars, FSize}; }

 private:
  static constexpr std::size_t kDigits = 20;  // "-9223372036854775808"
  char FChars[kDigits + 8];
  std::size_t FSize;
};

}  // namespace

void RunSurveyPass(DriveSpace& drives, SurveyTarget& target) {
  drives.StartPass();
  target.SetVisible("Panel6", true);
  int step = 0;
  target.SetPosition("ProgressBar1", step);

  std::int64_t driveCount = 0;
  std::int64_t freeTotal = 0;
  std::int64_t sizeTotal = 0;
  for (DriveNumber drive = kFirstDrive; drive <= kLastDrive; ++drive) {
    const DriveSlotNames& slot = SlotNames(drive);
    const std::int64_t freeBytes = drives.DriveFreeBytes(drive);
    target.SetPosition("ProgressBar1", ++step);
    if (freeBytes == -1) continue;

    const std::int64_t freeMegabytes = Megabytes(freeBytes);
    target.SetCaption("Label157", Text(++driveCount, " Drives"));
    freeTotal += freeMegabytes;
    target.SetCaption("Label159", Text(freeTotal));
    target.SetVisible(slot.panel, true);
    target.SetCaption(slot.freeLabel, Text(freeMegabytes, " MB"));
    target.SelectDrive(slot.comboBox, DriveLetter(drive));

    // A failed size query is not tested for: it counts as 0 MB.
    const std::int64_t sizeMegabytes = Megabytes(drives.DriveTotalBytes(drive));
    sizeTotal += sizeMegabytes;
    target.SetCaption("Label158", Text(sizeTotal));
    target.SetMaxValue(slot.gauge, sizeMegabytes);
    target.SetProgress(slot.gauge, sizeMegabytes - freeMegabytes);
    target.SetCaption(slot.sizeLabel, Text(sizeMegabytes, " MB"));
  }
}
