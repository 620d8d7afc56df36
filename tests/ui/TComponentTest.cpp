// Ownership: what an owner deletes, and what it lets go.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/headless/HeadlessBackend.h"
#include "ui/TApplication.h"
#include "ui/TPanel.h"

namespace {

// Checks that components leave their owner's and parent's lists when they are destroyed, also when
// a form's constructor throws. This form throws after it has made a panel; TForm is complete by
// then, so C++ runs TForm's destructor with the panel still owned.
class FailingForm : public TForm {
 public:
  explicit FailingForm(TComponent* owner) : TForm(owner) {
    (new TPanel(this))->SetParent(this);
    throw std::runtime_error("no memory for the form");
  }
};

TEST(TComponent, AFormWhoseConstructionFailsLeavesNothingBehind) {
  HeadlessBackend backend;
  TApplication app(backend);
  FailingForm* form = nullptr;
  EXPECT_THROW(Application->CreateForm(form), std::runtime_error);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(app.ComponentCount(), 0);
  EXPECT_EQ(app.MainForm(), nullptr);
}  // the application is destroyed here: nothing may be deleted twice

TEST(TComponent, DeletingAnOwnedComponentTakesItOffItsOwnersList) {
  HeadlessBackend backend;
  TForm form(nullptr, &backend);
  auto* a = new TPanel(&form);
  a->SetName("A");
  auto* b = new TPanel(&form);
  b->SetName("B");
  b->SetParent(&form);
  delete b;
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.FindComponent("B"), nullptr);
  EXPECT_EQ(form.FindComponent("A"), a);
  // Only b had a parent, so zero shows that it also left the form's control list; a is still owned
  // and goes with the form.
  EXPECT_EQ(form.ControlCount(), 0);
}

}  // namespace
