// The window's MSAA objects, asked as a client asks them (here from the window's own thread): what
// they tell of a small form, the change events, and calls a client gets wrong.
#include "platform/win32/Win32Accessible.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Backend.h"
#include "ui/TForm.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"
#include "ui/TProgressBar.h"

namespace {

// Names an object's child the way an MSAA call takes it, as a VT_I4 variant. A positive number is
// a position counted from 1, CHILDID_SELF (0) is the object asked, and a negative number is a
// control's id negated, as the events carry it.
VARIANT Child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}
const VARIANT kSelf = Child(CHILDID_SELF);

// Takes the string over and frees it, so a caller must not use or free it afterwards. A null BSTR
// gives "": the loop does not start, and SysFreeString accepts null.
std::string Utf8(BSTR text) {
  std::string out;
  for (UINT i = 0; text && i < SysStringLen(text); ++i) out += char(text[i]);  // the tests' text is ASCII
  SysFreeString(text);
  return out;
}

// An object and its properties, released when done.
struct Object {
  IAccessible* a = nullptr;
  explicit Object(IAccessible* object = nullptr) : a(object) {}
  // Takes over the caller's reference: QueryInterface adds one for `a`, then the one that came
  // with `d` is given back. So a pdispVal handed in here needs no VariantClear, and must not get
  // one. A null `d` leaves the object empty.
  explicit Object(IDispatch* d) {
    if (d) d->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&a));
    if (d) d->Release();
  }
  // The source is emptied so that the reference is released once. Declaring the moves also rules
  // out copies, which would release it twice.
  Object(Object&& o) noexcept : a(o.a) { o.a = nullptr; }
  // After the swap the source holds the old reference and releases it when it is destroyed, for a
  // temporary at the end of the statement.
  Object& operator=(Object&& o) noexcept {
    std::swap(a, o.a);
    return *this;
  }
  ~Object() {
    if (a) a->Release();
  }
  // "(error)" keeps a failed call apart from a control whose name is empty.
  std::string Name() const {
    BSTR b = nullptr;
    return SUCCEEDED(a->get_accName(kSelf, &b)) ? Utf8(b) : "(error)";
  }
  // The result is not looked at, so a failed call and an object without a value both read as "".
  std::string Value() const {
    BSTR b = nullptr;
    a->get_accValue(kSelf, &b);
    return Utf8(b);
  }
  // -1 stands for a failed call or an answer that is not a number; `v` is not initialised, and is
  // read only once the call has succeeded.
  long Role() const {
    VARIANT v;
    return SUCCEEDED(a->get_accRole(kSelf, &v)) && v.vt == VT_I4 ? v.lVal : -1;
  }
  long State() const {
    VARIANT v;
    return SUCCEEDED(a->get_accState(kSelf, &v)) && v.vt == VT_I4 ? v.lVal : -1;
  }
  // The leading :: is needed: inside the struct, Child means this method. Where the call hands out
  // no object, `d` stays null and the result is empty, so tests check `a` before going on.
  Object Child(long n) const {
    IDispatch* d = nullptr;
    a->get_accChild(::Child(n), &d);
    return Object(d);
  }
  // accLocation gives a width and a height, while a RECT holds edges: left 30 and width 100 make
  // right 130.
  RECT Location() const {
    long l = 0, t = 0, w = 0, h = 0;
    a->accLocation(&l, &t, &w, &h, kSelf);
    return {l, t, l + w, t + h};
  }
};

// Each test gets a 200 x 100 form holding one panel, with a label and a progress bar inside it,
// and `client`, the root object as the system hands it out for the window.
class Win32AccessibleTest : public testing::Test {
 protected:
  void SetUp() override {
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    form.HandleNeeded();
    window = static_cast<HWND>(backend.Handle());
    form.Show();
    panel = Put<TPanel>(&form, {10, 10, 190, 70});
    panel->SetAccExposed(true);
    panel->SetCaption("d: data");
    label = Put<TLabel>(panel, {5, 5, 40, 18});
    label->SetCaption("Size:");
    bar = Put<TProgressBar>(panel, {5, 30, 105, 41});
    bar->SetPosition(69);
    // The window can answer with the form's objects from here on, so this comes before the system
    // is asked for the root object below.
    backend.SetAccessibleRoot(&form);
    IAccessible* root = nullptr;
    // A fatal failure here makes gtest skip the test's body, so the tests can use client.a
    // unchecked.
    ASSERT_EQ(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&root)),
              S_OK);
    client = Object(root);
  }
  // Runs before the members are destroyed, so the backend stops serving the form while the form
  // still exists.
  void TearDown() override { backend.SetAccessibleRoot(nullptr); }

  // `r` holds edges within the parent, while SetBounds takes a size: {5, 30, 105, 41} becomes 100
  // x 11 at (5, 30). The form goes to the constructor whichever control is the parent.
  template <class T>
  T* Put(TWinControl* parent, Rect r) {
    auto* c = new T(&form);
    c->SetBounds(r.left, r.top, r.width(), r.height());
    c->SetParent(parent);
    return c;
  }
  // Where the control lies on the screen: its rectangle in the client area, moved there.
  RECT OnScreen(const TControl& c) const {
    POINT o{0, 0};
    ClientToScreen(window, &o);
    const Rect r = c.AccRect();
    return {o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom};
  }

  // Members are destroyed in reverse order: `client` releases its object first, then the form goes
  // while the backend it was given still exists.
  Win32Backend backend;
  TForm form{nullptr, &backend};
  HWND window = nullptr;
  TPanel* panel = nullptr;
  TLabel* label = nullptr;
  TProgressBar* bar = nullptr;
  Object client;
};

// Lies in the unnamed namespace, where gtest's templates do not find it; hence the tests write
// EXPECT_TRUE(a == b) instead of EXPECT_EQ.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Win32AccessibleTest, TellsEachControlsRoleNameValueStateAndPlaceOnTheScreen) {
  long count = 0;
  ASSERT_EQ(client.a->get_accChildCount(&count), S_OK);
  // Only the panel counts here; the label and the bar are one level further down, as the panel's
  // children 1 and 2.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(client.Role(), ROLE_SYSTEM_CLIENT);
  const Object group = client.Child(1);
  ASSERT_TRUE(group.a);
  const Object text = group.Child(1), gauge = group.Child(2);
  ASSERT_TRUE(text.a && gauge.a);
  struct Case {
    // A reference, since an Object cannot be copied; the objects named in the table outlive it.
    const Object& object;
    const TControl& control;
    long role;
    std::string name, value;
    long state;
  };
  const Case cases[] = {
      {group, *panel, ROLE_SYSTEM_GROUPING, "d: data", "", 0},
      {text, *label, ROLE_SYSTEM_STATICTEXT, "Size:", "", STATE_SYSTEM_READONLY},
      {gauge, *bar, ROLE_SYSTEM_PROGRESSBAR, bar->AccName(), "69%", STATE_SYSTEM_READONLY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.object.Role(), c.role) << c.name;
    EXPECT_EQ(c.object.Name(), c.name);
    EXPECT_EQ(c.object.Value(), c.value) << c.name;
    EXPECT_EQ(c.object.State(), c.state) << c.name;
    EXPECT_TRUE(c.object.Location() == OnScreen(c.control)) << c.name;
  }

  // Hit testing: the deepest object at a point, the client itself where nothing else is.
  const RECT g = OnScreen(*bar);
  VARIANT hit;
  ASSERT_EQ(client.a->accHitTest(g.left + 2, g.top + 2, &hit), S_OK);
  ASSERT_EQ(hit.vt, VT_DISPATCH);
  // The temporary Object releases the reference in `hit`, so the variant can be used again below
  // without being cleared.
  EXPECT_EQ(Object(hit.pdispVal).Role(), ROLE_SYSTEM_PROGRESSBAR);
  const RECT c = OnScreen(form);
  // One pixel in from the corner is clear of the panel, which starts at (10, 10). The client then
  // answers with its own number, not with an object.
  ASSERT_EQ(client.a->accHitTest(c.left + 1, c.top + 1, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, CHILDID_SELF);
  EXPECT_EQ(client.a->accHitTest(c.left - 5, c.top - 5, &hit), S_FALSE);
  EXPECT_EQ(hit.vt, VT_EMPTY);

  // Navigation and enumeration in reading order.
  VARIANT to;
  ASSERT_EQ(group.a->accNavigate(NAVDIR_FIRSTCHILD, kSelf, &to), S_OK);
  EXPECT_EQ(Object(to.pdispVal).Name(), "Size:");
  ASSERT_EQ(text.a->accNavigate(NAVDIR_NEXT, kSelf, &to), S_OK);
  EXPECT_EQ(Object(to.pdispVal).Role(), ROLE_SYSTEM_PROGRESSBAR);
  // The bar is the panel's last child, so there is no next one: S_FALSE, which is not an error.
  EXPECT_EQ(gauge.a->accNavigate(NAVDIR_NEXT, kSelf, &to), S_FALSE);
  IEnumVARIANT* children = nullptr;
  ASSERT_EQ(group.a->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&children)), S_OK);
  VARIANT items[3];
  ULONG fetched = 0;
  // Three are asked for and two exist: S_FALSE with `fetched` at 2. items[2] was never initialised
  // and must not be read.
  EXPECT_EQ(children->Next(3, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(Object(items[0].pdispVal).Name(), "Size:");
  EXPECT_EQ(Object(items[1].pdispVal).Value(), "69%");
  children->Release();
}

TEST_F(Win32AccessibleTest, CallsAClientGetsWrongAreRefusedWithoutHarm) {
  const Object group = client.Child(1);
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"1");
  BSTR name = nullptr;
  IDispatch* object = nullptr;
  VARIANT out;
  struct Case {
    const char* what;
    HRESULT got;
  };
  // The calls are made in order while the table is filled; the loop afterwards only compares their
  // results.
  const Case cases[] = {
      {"a child past the last", group.a->get_accName(Child(3), &name)},
      {"a child number far out", group.a->get_accName(Child(0x7FFFFFFF), &name)},
      {"an event id no control has", client.a->get_accName(Child(-4000), &name)},
      {"the lowest id", client.a->get_accName(Child(LONG(0x80000000)), &name)},
      {"a string for a child", group.a->get_accRole(text, &out)},
      {"the object itself as its child", group.a->get_accChild(kSelf, &object)},
      {"a direction that is none", group.a->accNavigate(77, kSelf, &out)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, E_INVALIDARG) << c.what;
  // Still null after four refused calls: none of them handed out a string that somebody would have
  // to free.
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(group.a->accLocation(nullptr, nullptr, nullptr, nullptr, kSelf), E_POINTER);
  VariantClear(&text);
}

// An object a client holds stands for its control only while the control is in the tree: hidden, it
// answers an error, and again its control when shown; once the window no longer serves the form,
// CO_E_OBJNOTCONNECTED.
TEST_F(Win32AccessibleTest, AnObjectWhoseControlWentAnswersAnError) {
  // The panel's object is a temporary, released at the end of this statement; `gauge` has a
  // reference of its own.
  const Object gauge = client.Child(1).Child(2);
  ASSERT_EQ(gauge.Value(), "69%");
  bar->SetVisible(false);
  BSTR name = nullptr;
  EXPECT_EQ(gauge.a->get_accName(kSelf, &name), E_INVALIDARG);
  long count = 0;
  // The count goes from 2 to 1. It starts at 0, so a call that failed and wrote nothing would not
  // pass.
  client.Child(1).a->get_accChildCount(&count);
  EXPECT_EQ(count, 1);
  bar->SetVisible(true);
  EXPECT_EQ(gauge.Value(), "69%");

  backend.SetAccessibleRoot(nullptr);
  EXPECT_EQ(gauge.a->get_accName(kSelf, &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(client.a->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  VARIANT hit;
  EXPECT_EQ(client.a->accHitTest(0, 0, &hit), CO_E_OBJNOTCONNECTED);
}

// Global because a hook's callback is a plain function pointer: its lambda can capture nothing,
// and the system passes it no pointer of the caller's. It outlives a test, which therefore clears
// it first.
std::vector<std::pair<DWORD, LONG>> gEvents;
constexpr LONG kMark = 0x7FFFFFF0;  // a child id no control has: the test's own last event

// Changes reach clients as WinEvents, each naming its object so that AccessibleObjectFromEvent finds it.
TEST_F(Win32AccessibleTest, ChangesAreRaisedAsWinEventsThatNameTheirObject) {
  gEvents.clear();
  // The range from SHOW to VALUECHANGE takes in NAMECHANGE as well. Out of context, the callback
  // runs only while this thread handles messages, which the loop below sees to.
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_SHOW, EVENT_OBJECT_VALUECHANGE, nullptr,
      [](HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
        // Leaves out events about other objects, such as the window itself or the pointer.
        if (object == OBJID_CLIENT) gEvents.emplace_back(event, child);
      },
      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  label->SetCaption("Free:");
  bar->SetPosition(70);
  // The changes above are flushed before the mark is raised; otherwise their events could come
  // after it and be cut off.
  form.FlushAccChanges();
  // Events reach the hook in the order they were raised: once the mark has come, so has every
  // event the changes raised.
  NotifyWinEvent(EVENT_OBJECT_SHOW, window, OBJID_CLIENT, kMark);
  const auto mark = [] {
    return std::find(gEvents.begin(), gEvents.end(), std::pair<DWORD, LONG>(EVENT_OBJECT_SHOW, kMark));
  };
  MSG m;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       mark() == gEvents.end() && std::chrono::steady_clock::now() < end;) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // Sleeps until a message comes, at most 10 ms, so that the loop neither spins nor misses its
    // deadline.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  UnhookWinEvent(hook);
  ASSERT_NE(mark(), gEvents.end()) << "the test's own event never came";
  gEvents.erase(mark(), gEvents.end());
  std::vector<std::string> seen;
  for (const auto& [event, child] : gEvents) {
    IAccessible* a = nullptr;
    VARIANT c;
    // Each event is resolved as a client would do it, from the window and the two ids alone.
    // Events that lead to no object are passed over.
    if (AccessibleObjectFromEvent(window, DWORD(OBJID_CLIENT), DWORD(child), &a, &c) != S_OK) continue;
    Object o(a);
    BSTR b = nullptr;
    o.a->get_accName(c, &b);
    seen.push_back((event == EVENT_OBJECT_NAMECHANGE ? "name " : "value ") + Utf8(b));
  }
  // Exactly two events, in the order of the changes. The bar's shows its name, since the loop
  // reads names for both kinds.
  EXPECT_EQ(seen, (std::vector<std::string>{"name Free:", "value " + bar->AccName()}));
}

std::vector<LONG> gDestroyed;

// A control destroyed while a client holds its object: EVENT_OBJECT_DESTROY names it, the object
// answers CO_E_OBJNOTCONNECTED on every call, and its parent goes on answering without it.
TEST_F(Win32AccessibleTest, AnObjectWhoseControlWasDestroyedIsNotConnected) {
  const Object group = client.Child(1);
  const Object gauge = group.Child(2);
  ASSERT_EQ(gauge.Value(), "69%");
  IEnumVARIANT* children = nullptr;
  // The enumerator is a second interface that a client may still hold; its calls are checked in
  // the table too.
  ASSERT_EQ(gauge.a->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&children)), S_OK);
  gDestroyed.clear();
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY, nullptr,
      [](HWINEVENTHOOK, DWORD, HWND, LONG object, LONG child, DWORD, DWORD) {
        if (object == OBJID_CLIENT) gDestroyed.push_back(child);
      },
      GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  // Read before the delete, as the control cannot be asked afterwards.
  const LONG id = LONG(bar->AccId());
  delete bar;
  bar = nullptr;
  form.FlushAccChanges();
  // The event comes as a message to this thread: wait for messages until it is there.
  for (int i = 0; i < 100 && gDestroyed.empty(); ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // At most 100 waits of 100 ms, so about ten seconds if the event never comes.
    if (gDestroyed.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  UnhookWinEvent(hook);
  // One event only, with the id negated: a control with id 7 is named by child -7, which cannot be
  // mistaken for a position.
  EXPECT_EQ(gDestroyed, std::vector<LONG>{-id});

  // Borrowed from `gauge`, which still owns the reference; it must not be released here.
  IAccessible* a = gauge.a;
  BSTR text = nullptr;
  IDispatch* object = nullptr;
  VARIANT v;
  VariantInit(&v);
  long l = 0, t = 0, w = 0, h = 0;
  UINT count = 0;
  VARIANT item;
  ULONG fetched = 0;
  IEnumVARIANT* copy = nullptr;
  struct Case {
    const char* what;
    HRESULT got;
  };
  const Case cases[] = {
      {"get_accParent", a->get_accParent(&object)},
      {"get_accChildCount", a->get_accChildCount(&l)},
      {"get_accChild", a->get_accChild(Child(1), &object)},
      {"get_accChild of itself", a->get_accChild(kSelf, &object)},
      {"get_accName", a->get_accName(kSelf, &text)},
      {"get_accValue", a->get_accValue(kSelf, &text)},
      {"get_accDescription", a->get_accDescription(kSelf, &text)},
      {"get_accRole", a->get_accRole(kSelf, &v)},
      {"get_accState", a->get_accState(kSelf, &v)},
      {"get_accHelp", a->get_accHelp(kSelf, &text)},
      {"get_accHelpTopic", a->get_accHelpTopic(&text, kSelf, &l)},
      {"get_accKeyboardShortcut", a->get_accKeyboardShortcut(kSelf, &text)},
      {"get_accFocus", a->get_accFocus(&v)},
      {"get_accSelection", a->get_accSelection(&v)},
      {"get_accDefaultAction", a->get_accDefaultAction(kSelf, &text)},
      {"accSelect", a->accSelect(SELFLAG_TAKEFOCUS, kSelf)},
      {"accLocation", a->accLocation(&l, &t, &w, &h, kSelf)},
      {"accNavigate", a->accNavigate(NAVDIR_NEXT, kSelf, &v)},
      {"accHitTest", a->accHitTest(0, 0, &v)},
      {"accDoDefaultAction", a->accDoDefaultAction(kSelf)},
      {"put_accName", a->put_accName(kSelf, nullptr)},
      {"put_accValue", a->put_accValue(kSelf, nullptr)},
      {"GetTypeInfoCount", a->GetTypeInfoCount(&count)},
      {"Next", children->Next(1, &item, &fetched)},
      {"Skip", children->Skip(1)},
      {"Reset", children->Reset()},
      {"Clone", children->Clone(&copy)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, CO_E_OBJNOTCONNECTED) << c.what;
  // The refused calls left the output pointers null, so there is nothing to release besides the
  // enumerator.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(copy, nullptr);
  children->Release();

  // The panel's object was fetched before the delete and still works: its count falls from 2 to 1,
  // and the label remains child 1.
  long left = 0;
  ASSERT_EQ(group.a->get_accChildCount(&left), S_OK);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(group.Child(1).Name(), "Size:");
}

}  // namespace
