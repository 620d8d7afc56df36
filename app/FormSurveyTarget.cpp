/*
 * Passes each value of a survey pass on to the control it names. Every setter looks its control up
 * afresh through Find, asking for the class that has the property, so no control pointers are kept
 * between calls.
 */
#include "app/FormSurveyTarget.h"

#include <stdexcept>
#include <string>

#include "ui/TDriveComboBox.h"
#include "ui/TForm.h"
#include "ui/TGauge.h"
#include "ui/TLabel.h"
#include "ui/TProgressBar.h"

template <class T>
T& FormSurveyTarget::Find(std::string_view name) {
  // A plain search: the pass allocates nothing but the texts it writes.
  T* control = dynamic_cast<T*>(FForm.FindComponent(name));
  // dynamic_cast yields null both for a name not found and for a control of another class, so both
  // end in this exception.
  if (!control) throw std::logic_error("The window has no control " + std::string(name) + " of the kind the survey writes");
  return *control;
}

void FormSurveyTarget::SetVisible(std::string_view control, bool visible) {
  // Asks only for TControl, so a control of any class derived from it will do.
  Find<TControl>(control).SetVisible(visible);
}

void FormSurveyTarget::SetCaption(std::string_view control, std::string_view text) {
  Find<TLabel>(control).SetCaption(std::string(text));
}

void FormSurveyTarget::SetPosition(std::string_view control, int position) {
  Find<TProgressBar>(control).SetPosition(position);
}

void FormSurveyTarget::SetMaxValue(std::string_view control, std::int64_t value) {
  Find<TGauge>(control).SetMaxValue(value);
}

void FormSurveyTarget::SetProgress(std::string_view control, std::int64_t value) {
  Find<TGauge>(control).SetProgress(value);
}

void FormSurveyTarget::SelectDrive(std::string_view control, char letter) {
  Find<TDriveComboBox>(control).SetDrive(letter);
}
