#include "ui/TAccRegistry.h"

#include <cassert>
#include <unordered_map>

#include "ui/TForm.h"

namespace {

struct Registry {
  std::unordered_map<TAccId, TControl*> controls;
  TAccId last = 0;
};

// Never destroyed: a control made or destroyed while the program exits still finds it.
Registry& Get() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

TAccId TAccRegistry::Add(TControl& control) {
  Registry& r = Get();
  // Kept below 10^9: an object path's id has at most nine digits, and a child id must stay positive.
  assert(r.last < 999'999'999 && "the accessible ids ran out");
  r.controls.emplace(++r.last, &control);
  return r.last;
}

void TAccRegistry::Remove(TAccId id) { Get().controls.erase(id); }

TControl* TAccRegistry::Find(TAccId id) {
  const Registry& r = Get();
  const auto it = r.controls.find(id);
  return it == r.controls.end() ? nullptr : it->second;
}

TControl* TAccRegistry::FindIn(TAccId id, const TForm& form) {
  TControl* control = Find(id);
  if (!control || !control->AccExposed()) return nullptr;
  const TControl* top = control;
  for (const TControl* c = control; c; c = c->Parent()) {
    if (!c->Visible()) return nullptr;
    top = c;
  }
  return top == &form ? control : nullptr;
}
