#pragma once
#include <string>
#include <string_view>

#include "ui/TAccRegistry.h"

class TControl;
class TForm;

// The object paths of the accessible tree: the application at .../root, and each control at
// .../<id>, its id in the registry (ui/TAccRegistry.h), which no other control ever has.
class AtspiObjects {
 public:
  static constexpr std::string_view RootPath = "/org/a11y/atspi/accessible/root";
  static constexpr std::string_view NullPath = "/org/a11y/atspi/null";

  explicit AtspiObjects(TForm* form) : FForm(form) {}
  TForm* Form() const { return FForm; }

  static std::string PathOf(const TControl& control);
  static std::string PathOf(TAccId id);
  // The control a path names, if it is in the tree now (exposed, and shown as far as its
  // parents go); null for the root, for a path naming no control, one since hidden or destroyed.
  TControl* Resolve(std::string_view path) const;
  static bool IsRoot(std::string_view path) { return path == RootPath; }

 private:
  TForm* FForm;
};
