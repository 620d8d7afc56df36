/*
 * Turns controls into object paths by their ids, and such paths back into controls of the form.
 */
#include "platform/linux/atspi/AtspiObjects.h"

#include "ui/TForm.h"

namespace {

constexpr std::string_view Prefix = "/org/a11y/atspi/accessible/";

}  // namespace

std::string AtspiObjects::PathOf(const TControl& control) { return PathOf(control.AccId()); }

std::string AtspiObjects::PathOf(TAccId id) { return std::string(Prefix) + std::to_string(id); }

TControl* AtspiObjects::Resolve(std::string_view path) const {
  if (!FForm || !path.starts_with(Prefix)) return nullptr;
  const std::string_view digits = path.substr(Prefix.size());
  // Refusing a leading 0 leaves one path per id ("07" is not 7); nine digits stay below 2^31.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return nullptr;
  TAccId id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return nullptr;
    id = id * 10 + TAccId(c - '0');
  }
  return TAccRegistry::FindIn(id, *FForm);
}
