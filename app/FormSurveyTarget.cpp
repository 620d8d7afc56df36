#include "app/FormSurveyTarget.h"

#include <stdexcept>

#include "ui/TDriveComboBox.h"
#include "ui/TForm.h"
#include "ui/TGauge.h"
#include "ui/TLabel.h"
#include "ui/TProgressBar.h"

FormSurveyTarget::FormSurveyTarget(TForm& form) {
  FByName.reserve(std::size_t(form.ComponentCount()));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    TComponent* c = form.Components(i);
    FByName.emplace(c->Name(), c);
  }
}

template <class T>
T& FormSurveyTarget::Find(std::string_view name) {
  const auto it = FByName.find(name);
  T* control = it == FByName.end() ? nullptr : dynamic_cast<T*>(it->second);
  if (!control) throw std::logic_error("The window has no control " + std::string(name) + " of the kind the survey writes");
  return *control;
}

void FormSurveyTarget::SetVisible(std::string_view control, bool visible) {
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
