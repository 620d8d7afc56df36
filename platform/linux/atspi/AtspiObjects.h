#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TControl;
class TForm;

// The object paths of the accessible tree: the application at .../root, and each control at
// .../<id>, an id given at first sight and kept for the control's life.
class AtspiObjects {
 public:
  static constexpr std::string_view RootPath = "/org/a11y/atspi/accessible/root";
  static constexpr std::string_view NullPath = "/org/a11y/atspi/null";

  explicit AtspiObjects(TForm* form) : FForm(form) {}
  TForm* Form() const { return FForm; }

  std::string PathOf(const TControl* control);
  // The control a path names, if it is in the tree now (exposed, and shown as far as its
  // parents go); null for the root, for a path naming no control, or one since hidden.
  TControl* Resolve(std::string_view path) const;
  static bool IsRoot(std::string_view path) { return path == RootPath; }

 private:
  TForm* FForm;
  std::unordered_map<const TControl*, std::uint32_t> FIds;
  std::vector<TControl*> FControls;  // by id - 1
};
