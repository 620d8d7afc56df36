// The registry that names controls to assistive technology: ids never given twice, what an id finds
// while its control stands in the tree, and nothing once the control is destroyed.
#include "ui/TAccRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/ui/UiHost.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"

namespace {

// Creates controls on test forms and looks them up by id, with Find across the registry and with
// FindIn for one form. Put makes the form the owner even when the parent is a panel, so a label
// outlives a panel that is deleted under it. The tests destroy, hide or move controls and then ask
// again for the ids they noted.
template <class T>
T* Put(TForm& form, TWinControl* parent, Rect r) {
  T* c = new T(&form);
  c->SetBounds(r.left, r.top, r.width(), r.height());
  c->SetParent(parent);
  return c;
}

TEST(TAccRegistry, AnIdIsNeverGivenTwiceAndFindsNothingOnceItsControlIsDestroyed) {
  UiHost host{100, 50};
  // The form's own id goes in first, so a label that was given the same one fails as well.
  std::set<TAccId> seen{host.form.AccId()};
  for (int i = 0; i < 3; ++i) {
    auto* label = Put<TLabel>(host.form, &host.form, {0, 0, 10, 10});
    const TAccId id = label->AccId();
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " given before";
    EXPECT_EQ(TAccRegistry::Find(id), label);
    delete label;
    EXPECT_EQ(TAccRegistry::Find(id), nullptr);
    EXPECT_EQ(TAccRegistry::FindIn(id, host.form), nullptr);
  }
  EXPECT_EQ(TAccRegistry::Find(0), nullptr);
  EXPECT_EQ(TAccRegistry::Find(999'999'999), nullptr);
}

TEST(TAccRegistry, FindInAnswersOnlyForAControlThatStandsInThatFormsTree) {
  UiHost host{100, 50}, other{100, 50};
  struct Case {
    const char* what;
    std::function<void(TPanel& panel, TLabel& label)> act;
    bool found;
  };
  const Case cases[] = {
      {"exposed and shown", [](TPanel&, TLabel&) {}, true},
      {"hidden", [](TPanel&, TLabel& l) { l.SetVisible(false); }, false},
      {"its parent hidden", [](TPanel& p, TLabel&) { p.SetVisible(false); }, false},
      {"not exposed", [](TPanel&, TLabel& l) { l.SetAccExposed(false); }, false},
      {"taken out of the window", [](TPanel&, TLabel& l) { l.SetParent(nullptr); }, false},
      {"its parent destroyed", [](TPanel& p, TLabel&) { delete &p; }, false},
      {"moved to another window", [&](TPanel&, TLabel& l) { l.SetParent(&other.form); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* panel = Put<TPanel>(host.form, &host.form, {0, 0, 50, 50});
    auto* label = Put<TLabel>(host.form, panel, {5, 5, 20, 10});
    ASSERT_EQ(TAccRegistry::FindIn(label->AccId(), host.form), label);
    // Noted beforehand because a case may delete the panel, after which the pointer can't be used.
    const TAccId panelId = panel->AccId();
    c.act(*panel, *label);
    EXPECT_EQ(TAccRegistry::FindIn(label->AccId(), host.form), c.found ? label : nullptr);
    delete label;
    // Where the case has already deleted the panel, Find returns null and the delete does nothing.
    // Otherwise the panel goes here, so the next case starts with an empty form.
    delete TAccRegistry::Find(panelId);
  }
}

}  // namespace
