#include "platform/linux/atspi/AtspiObjects.h"

#include "ui/TForm.h"

namespace {

constexpr std::string_view Prefix = "/org/a11y/atspi/accessible/";

}  // namespace

std::string AtspiObjects::PathOf(const TControl* control) {
  auto [it, added] = FIds.try_emplace(control, std::uint32_t(FControls.size() + 1));
  if (added) FControls.push_back(const_cast<TControl*>(control));
  return std::string(Prefix) + std::to_string(it->second);
}

TControl* AtspiObjects::Resolve(std::string_view path) const {
  if (!FForm || !path.starts_with(Prefix)) return nullptr;
  const std::string_view digits = path.substr(Prefix.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return nullptr;
  std::uint32_t id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return nullptr;
    id = id * 10 + std::uint32_t(c - '0');
  }
  if (id > FControls.size()) return nullptr;
  TControl* control = FControls[id - 1];
  if (!control->AccExposed()) return nullptr;
  const TControl* top = control;
  for (const TControl* c = control; c; c = c->Parent()) {
    if (!c->Visible()) return nullptr;
    top = c;
  }
  return top == FForm ? control : nullptr;
}
