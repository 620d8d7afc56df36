#pragma once
#include <cstdint>

class TControl;
class TForm;

using TAccId = std::uint32_t;

// Gives every control an id of its own from birth, never given to another, and answers what an id
// names while that control is there. Assistive technology names controls by these ids (an object
// path, a child id), so that a call about a control that has since been destroyed finds nothing
// instead of freed memory. The window's thread only.
class TAccRegistry {
 public:
  static TAccId Add(TControl& control);
  static void Remove(TAccId id);
  // The control with this id; null once it is destroyed, and for an id never given.
  static TControl* Find(TAccId id);
  // The control with this id while it stands in `form`'s accessible tree: exposed, and visible
  // with every parent up to the form. Null otherwise.
  static TControl* FindIn(TAccId id, const TForm& form);
};
