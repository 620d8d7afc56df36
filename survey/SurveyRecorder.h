#pragma once
#include <string>
#include <vector>

#include "survey/SurveyTarget.h"

// Records each write as one line "Name.Property=value": Visible as true or false, Caption as the
// text itself, Drive as the upper-case letter.
class SurveyRecorder final : public SurveyTarget {
 public:
  const std::vector<std::string>& Lines() const { return FLines; }

  void SetVisible(std::string_view control, bool visible) override;
  void SetCaption(std::string_view control, std::string_view text) override;
  void SetPosition(std::string_view control, int position) override;
  void SetMaxValue(std::string_view control, std::int64_t value) override;
  void SetProgress(std::string_view control, std::int64_t value) override;
  void SelectDrive(std::string_view control, char letter) override;

 private:
  void Add(std::string_view control, std::string_view property, std::string_view value);

  std::vector<std::string> FLines;
};
