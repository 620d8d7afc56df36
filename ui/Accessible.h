#pragma once
#include <cstdint>

#include "ui/TAccRegistry.h"

class TControl;

// What assistive technology is told about a control. The platforms translate it (AT-SPI, MSAA).
enum class TAccRole { arFrame, arGrouping, arStaticText, arProgressBar, arComboBox, arScrollPane };

// A value between two bounds, e.g. a gauge's progress over its maximum.
struct TAccValue {
  std::int64_t minimum = 0;
  std::int64_t maximum = 0;
  std::int64_t current = 0;
  // Whole percent of the way from minimum to maximum, truncated; 0 when the bounds are equal.
  int Percent() const {
    return maximum > minimum ? int((current - minimum) * 100 / (maximum - minimum)) : 0;
  }
  friend bool operator==(const TAccValue&, const TAccValue&) = default;
};

// visible: the control and every parent up to the form are visible; showing: besides, some of
// it lies in view (a control scrolled out of view is visible and not showing).
struct TAccStates {
  bool visible = false;
  bool showing = false;
  bool enabled = false;
  bool focusable = false;
  bool focused = false;
  bool active = false;  // the form: its window is the active one
  friend bool operator==(const TAccStates&, const TAccStates&) = default;
};

// acShown/acHidden come with acChildren on the control's accessible parent; acScrolled with
// acValue on the scroll box (its children moved and may have started or stopped showing);
// acBounds on the form when its client size changed.
enum class TAccChange { acName, acValue, acShown, acHidden, acChildren, acBounds, acScrolled, acFocusIn, acFocusOut };

// Told of every real change, once the turn of the program's loop that made it is over: a value
// that ends where it started (a pass that finds the same figures) is not told at all.
class TAccListener {
 public:
  virtual ~TAccListener() = default;
  virtual void AccChanged(TControl& control, TAccChange change) = 0;
  // A control that stood in the tree was destroyed (or went with a container that was): `id` is the
  // registry's id it had, `index` its place among `parent`'s children then (-1: not known). Only
  // the topmost control that went is told; what was inside it went with it.
  virtual void AccGone(TControl& parent, TAccId id, int index) = 0;
};
