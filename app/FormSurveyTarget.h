#pragma once
#include <string_view>

#include "survey/SurveyTarget.h"

class TForm;

// Writes the survey's results to the form's controls, found by name.
class FormSurveyTarget : public SurveyTarget {
 public:
  explicit FormSurveyTarget(TForm& form) : FForm(form) {}

  void SetVisible(std::string_view control, bool visible) override;
  void SetCaption(std::string_view control, std::string_view text) override;
  void SetPosition(std::string_view control, int position) override;
  void SetMaxValue(std::string_view control, std::int64_t value) override;
  void SetProgress(std::string_view control, std::int64_t value) override;
  void SelectDrive(std::string_view control, char letter) override;

 private:
  // The control of that name and class; a missing one is a broken form definition.
  template <class T>
  T& Find(std::string_view name);

  TForm& FForm;
};
