/*
 * Every override turns its value into text and goes through Add, the one place that appends to
 * FLines, so the lines stand in call order and a repeated write is kept again.
 */
#include "survey/SurveyRecorder.h"

#include <cassert>

void SurveyRecorder::Add(std::string_view control, std::string_view property, std::string_view value) {
  std::string line;
  // The 2 is for the dot and the equals sign: Free3, Caption and "10 MB" need 5 + 7 + 5 + 2 = 19
  // characters.
  line.reserve(control.size() + property.size() + value.size() + 2);
  line.append(control).append(".").append(property).append("=").append(value);
  FLines.push_back(std::move(line));
}

void SurveyRecorder::SetVisible(std::string_view control, bool visible) {
  Add(control, "Visible", visible ? "true" : "false");
}

void SurveyRecorder::SetCaption(std::string_view control, std::string_view text) {
  Add(control, "Caption", text);
}

void SurveyRecorder::SetPosition(std::string_view control, int position) {
  Add(control, "Position", std::to_string(position));
}

void SurveyRecorder::SetMaxValue(std::string_view control, std::int64_t value) {
  Add(control, "MaxValue", std::to_string(value));
}

void SurveyRecorder::SetProgress(std::string_view control, std::int64_t value) {
  Add(control, "Progress", std::to_string(value));
}

void SurveyRecorder::SelectDrive(std::string_view control, char letter) {
  assert(letter >= 'A' && letter <= 'Z' && "the pass selects drives by upper-case letter");
  // A view of the parameter itself, with length 1 as there is no terminator; Add copies it before
  // returning.
  Add(control, "Drive", std::string_view(&letter, 1));
}
