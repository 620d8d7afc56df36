#pragma once
#include <cstdint>
#include <string_view>

// Takes the survey pass's writes, in order, addressed by control name.
class SurveyTarget {
 public:
  virtual ~SurveyTarget() = default;
  virtual void SetVisible(std::string_view control, bool visible) = 0;
  virtual void SetCaption(std::string_view control, std::string_view text) = 0;
  virtual void SetPosition(std::string_view control, int position) = 0;
  // Gauge figures are megabytes, which may exceed 32 bits.
  virtual void SetMaxValue(std::string_view control, std::int64_t value) = 0;
  virtual void SetProgress(std::string_view control, std::int64_t value) = 0;
  // Selects drive `letter` (upper case) in a drive combo box.
  virtual void SelectDrive(std::string_view control, char letter) = 0;
};
