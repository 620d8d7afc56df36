// The answers to a screen reader's calls, from a small form: what each call returns, and that any
// malformed call or stale path gets a D-Bus error.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/headless/HeadlessBackend.h"
#include "platform/linux/atspi/AtspiDispatcher.h"
#include "platform/linux/bus/DBusWriter.h"
#include "ui/TForm.h"
#include "ui/TGauge.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"

namespace {

constexpr const char* Accessible = "org.a11y.atspi.Accessible";
constexpr const char* Component = "org.a11y.atspi.Component";
constexpr const char* Text = "org.a11y.atspi.Text";
constexpr const char* Properties = "org.freedesktop.DBus.Properties";

// Creates a control, places it under its parent and returns a plain pointer that the fixture never
// deletes. The form goes to the constructor while the parent is set separately, so a label can sit
// in the panel and still be created with the form.
template <class T>
T* Put(TForm& form, TWinControl* parent, Rect r, const std::string& caption = {}) {
  T* c = new T(&form);
  // Has to come before the bounds and caption are set, so that a label keeps the rectangle it is
  // given instead of fitting itself to its text. The extents tests count on those exact sizes.
  if constexpr (std::is_same_v<T, TLabel>) c->SetAutoSize(false);
  c->SetParent(parent);
  c->SetBounds(r.left, r.top, r.width(), r.height());
  if (!caption.empty()) c->SetCaption(caption);
  return c;
}

// Calls the dispatcher directly, with no bus: each test builds a method call, hands it over
// through Call and reads the reply. All tests share one small tree, a form holding a panel that
// holds two labels and a gauge.
class AtspiDispatcherTest : public ::testing::Test {
 protected:
  AtspiDispatcherTest() {
    form.SetCaption("Quenlow");
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    panel = Put<TPanel>(form, &form, Rect::FromSize(5, 5, 150, 60), "Drive");
    panel->SetAccExposed(true);  // as the program's drive panels are
    // The order of creation fixes the child indexes the tests expect under the panel: the size
    // label is 0, the value label 1 and the gauge 2.
    sizeLabel = Put<TLabel>(form, panel, Rect::FromSize(4, 4, 30, 13), "Size:");
    sizeValue = Put<TLabel>(form, panel, Rect::FromSize(40, 4, 60, 13), "258019 MB");
    sizeValue->SetAccLabelledBy(sizeLabel);
    gauge = Put<TGauge>(form, panel, Rect::FromSize(4, 30, 100, 20), "Used");
    // Progress is 50 of 200, so the value itself (50) and the percentage (25) differ and a test
    // can tell which one is reported.
    gauge->SetMaxValue(200);
    gauge->SetProgress(50);
    // No bus assigns a name here, so one is set by hand. It is the first half of every object
    // reference the tests expect, as in ":1.7 " followed by a path.
    dispatcher.busName = ":1.7";
    // The client area's origin on the screen is fixed at (100, 50), but the scale is read afresh
    // on each call, so a test can change screenScale between two calls.
    dispatcher.Screen = [this] { return AtspiScreen{{100, 50}, screenScale}; };
  }

  // In 120ths: 120 is scale 1 and 240 is scale 2.
  int screenScale = 240;

  // GetExtents of the control in screen coordinates.
  Rect ScreenExtents(const TControl* control) {
    // The argument 0 asks for screen coordinates. The reply is one struct of four integers, x, y,
    // width and height, which is why it is unpacked in a loop and turned back into a rectangle by
    // size.
    DBusMessage* m = Call(Path(control), Component, "GetExtents", [](DBusWriter& w) { w.UInt32(0); });
    DBusMessageIter it = Body(m), s;
    dbus_message_iter_recurse(&it, &s);
    int box[4];
    for (int& v : box) {
      dbus_message_iter_get_basic(&s, &v);
      dbus_message_iter_next(&s);
    }
    return Rect::FromSize(box[0], box[1], box[2], box[3]);
  }

  // The answer to one call; `args` writes its arguments.
  DBusMessage* Call(const std::string& path, const char* iface, const char* member,
                    const std::function<void(DBusWriter&)>& args = {}) {
    // The interface may be null, which makes a call that names none; one of the bad calls relies
    // on this. The destination is only filled in, as the message is never sent.
    DBusMessage* call = dbus_message_new_method_call(":1.9", path.c_str(), iface, member);
    // libdbus normally numbers a message when it is sent. This one never is, and a reply can only
    // be built for a call whose serial is not zero.
    dbus_message_set_serial(call, 1);
    DBusWriter w(call);
    if (args) args(w);
    DBusMessage* reply = dispatcher.Answer(call);
    dbus_message_unref(call);
    // The fixture keeps each reply until its destructor, because the strings and iterators the
    // tests read point into the message. Tests must not unref what Call returns.
    replies.push_back(reply);
    return reply;
  }
  ~AtspiDispatcherTest() override {
    for (DBusMessage* m : replies)
      if (m) dbus_message_unref(m);
  }
  std::string Path(const TControl* c) { return dispatcher.PathOf(c); }
  // Gives the empty string for anything that is not an error message, a null reply included.
  static std::string ErrorOf(DBusMessage* m) {
    return m && dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_ERROR ? dbus_message_get_error_name(m) : "";
  }
  // The (so) a reply holds, as "bus path".
  static std::string Reference(DBusMessageIter it) {
    DBusMessageIter s;
    const char *bus = nullptr, *path = nullptr;
    // A property arrives wrapped in a variant and a method's result as the bare struct; both are
    // accepted. The iterator is passed by value, so the caller's own stays where it was.
    if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) dbus_message_iter_recurse(&it, &it);
    dbus_message_iter_recurse(&it, &s);
    dbus_message_iter_get_basic(&s, &bus);
    dbus_message_iter_next(&s);
    dbus_message_iter_get_basic(&s, &path);
    return std::string(bus) + " " + path;
  }
  // The iterator points into the message and is valid only while that message lives, which the
  // list of replies ensures.
  static DBusMessageIter Body(DBusMessage* m) {
    DBusMessageIter it;
    dbus_message_iter_init(m, &it);
    return it;
  }

  // The order of these members matters: the form is built on the backend, the objects on the form
  // and the dispatcher on the objects. They are destroyed in reverse, so none outlives what it was
  // built on.
  HeadlessBackend backend;
  TForm form{nullptr, &backend};
  TPanel* panel;
  TLabel* sizeLabel;
  TLabel* sizeValue;
  TGauge* gauge;
  AtspiObjects objects{&form};
  AtspiDispatcher dispatcher{objects};
  std::vector<DBusMessage*> replies;
};

TEST_F(AtspiDispatcherTest, TheTreeFromTheApplicationDownWithRolesNamesAndRelations) {
  DBusMessage* m = Call("/org/a11y/atspi/accessible/root", Accessible, "GetChildAtIndex",
                        [](DBusWriter& w) { w.Int32(0); });
  EXPECT_EQ(Reference(Body(m)), ":1.7 " + Path(&form));

  struct Case {
    TControl* control;
    unsigned role;
    const char* name;
  };
  // The roles are written as the plain numbers the reader receives.
  for (const Case& c : {Case{&form, 23, "Quenlow"}, Case{panel, 39, "Drive"}, Case{sizeValue, 29, "258019 MB"},
                        Case{gauge, 42, "Used"}}) {
    SCOPED_TRACE(c.name);
    dbus_uint32_t role = 0;
    // dbus_message_get_args fails when the reply's types differ from those listed, so this checks
    // the signature as well as fetching the value.
    ASSERT_TRUE(dbus_message_get_args(Call(Path(c.control), Accessible, "GetRole"), nullptr, DBUS_TYPE_UINT32, &role,
                                      DBUS_TYPE_INVALID));
    EXPECT_EQ(role, c.role);
    DBusMessage* name = Call(Path(c.control), Properties, "Get", [](DBusWriter& w) { w.String(Accessible).String("Name"); });
    DBusMessageIter v;
    DBusMessageIter it = Body(name);
    dbus_message_iter_recurse(&it, &v);
    const char* text = nullptr;
    dbus_message_iter_get_basic(&v, &text);
    EXPECT_STREQ(text, c.name);
  }

  DBusMessage* parent = Call(Path(sizeValue), Properties, "Get", [](DBusWriter& w) { w.String(Accessible).String("Parent"); });
  EXPECT_EQ(Reference(Body(parent)), ":1.7 " + Path(panel));
  dbus_int32_t index = -1;
  ASSERT_TRUE(dbus_message_get_args(Call(Path(sizeValue), Accessible, "GetIndexInParent"), nullptr, DBUS_TYPE_INT32,
                                    &index, DBUS_TYPE_INVALID));
  EXPECT_EQ(index, 1);

  // a(ua(so)): the value label is labelled by the fixed label before it.
  DBusMessageIter it = Body(Call(Path(sizeValue), Accessible, "GetRelationSet")), relation, targets;
  // Steps into the array, to its first relation. If the array were empty the type would read as
  // invalid, and the next check would stop the test before anything is unpacked.
  dbus_message_iter_recurse(&it, &it);
  ASSERT_EQ(dbus_message_iter_get_arg_type(&it), DBUS_TYPE_STRUCT);
  dbus_message_iter_recurse(&it, &relation);
  dbus_uint32_t type = 0;
  dbus_message_iter_get_basic(&relation, &type);
  EXPECT_EQ(type, 2u);
  dbus_message_iter_next(&relation);
  dbus_message_iter_recurse(&relation, &targets);
  // The iterator stands on the first target in the array, which is itself a (so) struct.
  EXPECT_EQ(Reference(targets), ":1.7 " + Path(sizeLabel));
}

// Between whole scales too the extents are the screen's pixels by the rule the window is drawn by,
// and a point there finds the control drawn under it.
TEST_F(AtspiDispatcherTest, ExtentsAreTheScreensPixelsAtEveryScale) {
  struct Case {
    int scale;
    Rect screen;  // the label at (9, 9, 39, 22) of the form, on the screen
    Point inValue;  // a screen point inside the value label's span, past the size label
  };
  // Each edge is scaled and rounded by itself, halves upward, and the size follows from the edges.
  // At 150 (scale 1.25) the top 9 becomes 11.25, so 11, and the bottom 22 becomes 27.5, so 28.
  // With the origin at 50 that is 61 to 78, a height of 17, where scaling the height 13 alone
  // would give 16.
  const Case cases[] = {{120, {109, 59, 139, 72}, {150, 62}},
                        {150, {111, 61, 149, 78}, {165, 65}},
                        {180, {114, 64, 159, 83}, {175, 70}},
                        {210, {116, 66, 168, 89}, {190, 75}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    screenScale = c.scale;
    EXPECT_EQ(ScreenExtents(sizeLabel), c.screen);
    DBusMessage* hit = Call(Path(panel), Component, "GetAccessibleAtPoint",
                            [&](DBusWriter& w) { w.Int32(c.inValue.x).Int32(c.inValue.y).UInt32(0); });
    EXPECT_EQ(Reference(Body(hit)), ":1.7 " + Path(sizeValue));
  }
}

TEST_F(AtspiDispatcherTest, ExtentsValueAndTextAsAScreenReaderAsks) {
  // At scale 2 with the client area at (100, 50): the label at (9, 9) of the form is 60 x 13.
  EXPECT_EQ(ScreenExtents(sizeLabel), Rect::FromSize(118, 68, 60, 26));

  dbus_bool_t inside = FALSE;
  // The point is the label's top left corner exactly, so the left and top edges count as inside.
  ASSERT_TRUE(dbus_message_get_args(Call(Path(sizeLabel), Component, "Contains",
                                         [](DBusWriter& w) { w.Int32(118).Int32(68).UInt32(0); }),
                                    nullptr, DBUS_TYPE_BOOLEAN, &inside, DBUS_TYPE_INVALID));
  EXPECT_TRUE(inside);
  // The point is (60, 12) of the form at scale 2. The value label spans 45 to 105 across and 9 to
  // 22 down, so it is the one hit.
  DBusMessage* hit = Call(Path(panel), Component, "GetAccessibleAtPoint",
                          [](DBusWriter& w) { w.Int32(100 + 2 * 60).Int32(50 + 2 * 12).UInt32(0); });
  EXPECT_EQ(Reference(Body(hit)), ":1.7 " + Path(sizeValue));

  DBusMessage* value = Call(Path(gauge), Properties, "Get",
                            [](DBusWriter& w) { w.String("org.a11y.atspi.Value").String("CurrentValue"); });
  DBusMessageIter vi = Body(value), inner;
  dbus_message_iter_recurse(&vi, &inner);
  double current = 0;
  dbus_message_iter_get_basic(&inner, &current);
  EXPECT_EQ(current, 50);

  const char* text = nullptr;
  // An end offset of -1 asks for the text up to its end.
  ASSERT_TRUE(dbus_message_get_args(Call(Path(sizeValue), Text, "GetText", [](DBusWriter& w) { w.Int32(0).Int32(-1); }),
                                    nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID));
  EXPECT_STREQ(text, "258019 MB");
  struct Case {
    const char* method;
    int offset;
    unsigned boundary;
    const char* text;
    int start, end;
  };
  // Ranges include the start and exclude the end. In "258019 MB" the space is at 6 and M at 7, so
  // the word at offset 2 is 0 to 7 with its trailing space from GetTextAtOffset, but 0 to 6 from
  // GetStringAtOffset. Offsets outside the text give an empty string at 0, 0 rather than an error;
  // INT_MAX and INT_MIN are there because stepping one past them would overflow.
  for (const Case& c : {Case{"GetTextAtOffset", 7, 0, "M", 7, 8}, Case{"GetTextAtOffset", 2, 1, "258019 ", 0, 7},
                        Case{"GetTextAtOffset", 8, 1, "MB", 7, 9}, Case{"GetTextAtOffset", 3, 5, "258019 MB", 0, 9},
                        Case{"GetTextAfterOffset", 2, 1, "MB", 7, 9}, Case{"GetTextBeforeOffset", 8, 1, "258019 ", 0, 7},
                        Case{"GetStringAtOffset", 2, 1, "258019", 0, 6}, Case{"GetTextAtOffset", 99, 0, "", 0, 0},
                        Case{"GetTextAfterOffset", INT_MAX, 0, "", 0, 0}, Case{"GetTextBeforeOffset", INT_MIN, 0, "", 0, 0}}) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.offset));
    int start = -1, end = -1;
    ASSERT_TRUE(dbus_message_get_args(
        Call(Path(sizeValue), Text, c.method, [&c](DBusWriter& w) { w.Int32(c.offset).UInt32(c.boundary); }), nullptr,
        DBUS_TYPE_STRING, &text, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end, DBUS_TYPE_INVALID));
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(AtspiDispatcherTest, BadCallsGetAnErrorAndStalePathsNameNothing) {
  const std::string unknownObject = DBUS_ERROR_UNKNOWN_OBJECT;
  const std::string labelPath = Path(sizeValue);
  struct Case {
    const char* what;
    std::string path;
    const char* iface;
    const char* member;
    std::function<void(DBusWriter&)> args;
    std::string error;
  };
  // The panel has children 0 to 2, so 3 is the first index past the end. A method called with the
  // wrong argument types counts as unknown, while a well-typed but impossible index is an invalid
  // argument; Properties.Get answers wrong types with invalid arguments too. The id 99999999999
  // does not fit in 32 bits and must not wrap round to some other control's id.
  const Case cases[] = {
      {"index past the end", Path(panel), Accessible, "GetChildAtIndex", [](DBusWriter& w) { w.Int32(3); },
       DBUS_ERROR_INVALID_ARGS},
      {"negative index", Path(panel), Accessible, "GetChildAtIndex", [](DBusWriter& w) { w.Int32(-1); },
       DBUS_ERROR_INVALID_ARGS},
      {"no such id", "/org/a11y/atspi/accessible/999", Accessible, "GetRole", {}, unknownObject},
      {"leading zero", "/org/a11y/atspi/accessible/01", Accessible, "GetRole", {}, unknownObject},
      {"id past 32 bits", "/org/a11y/atspi/accessible/99999999999", Accessible, "GetRole", {}, unknownObject},
      {"not a number", "/org/a11y/atspi/accessible/x1", Accessible, "GetRole", {}, unknownObject},
      {"elsewhere", "/org/other", Accessible, "GetRole", {}, unknownObject},
      {"wrong argument type", Path(panel), Accessible, "GetChildAtIndex", [](DBusWriter& w) { w.String("0"); },
       DBUS_ERROR_UNKNOWN_METHOD},
      {"missing argument", Path(sizeLabel), Component, "GetExtents", {}, DBUS_ERROR_UNKNOWN_METHOD},
      {"interface it lacks", Path(sizeLabel), "org.a11y.atspi.Value", "GetRole", {}, DBUS_ERROR_UNKNOWN_METHOD},
      {"no interface", Path(panel), nullptr, "GetRole", {}, DBUS_ERROR_UNKNOWN_METHOD},
      {"unknown method", Path(panel), Accessible, "Explode", {}, DBUS_ERROR_UNKNOWN_METHOD},
      {"property of wrong types", Path(panel), Properties, "Get", [](DBusWriter& w) { w.Int32(1).Int32(2); },
       DBUS_ERROR_INVALID_ARGS},
      {"unknown property", Path(panel), Properties, "Get", [](DBusWriter& w) { w.String(Accessible).String("Nope"); },
       DBUS_ERROR_UNKNOWN_PROPERTY},
      {"writing a name", Path(panel), Properties, "Set",
       [](DBusWriter& w) { w.String(Accessible).String("Name").Open(DBUS_TYPE_VARIANT, "s").String("x").Close(); },
       DBUS_ERROR_PROPERTY_READ_ONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(Call(c.path, c.iface, c.member, c.args)), c.error);
  }

  sizeValue->SetVisible(false);  // a path handed out before names nothing once the control is hidden
  EXPECT_EQ(ErrorOf(Call(labelPath, Accessible, "GetRole")), unknownObject);
  panel->SetVisible(false);
  // The gauge itself was not hidden, only its parent: a control inside a hidden one cannot be
  // reached either.
  EXPECT_EQ(ErrorOf(Call(Path(gauge), Accessible, "GetRole")), unknownObject);
  // Both have to be shown again, since the value label also needs its panel visible to be found.
  panel->SetVisible(true);
  sizeValue->SetVisible(true);
  EXPECT_EQ(ErrorOf(Call(labelPath, Accessible, "GetRole")), "") << "the same path once it shows again";
}

// Controls destroyed while a screen reader holds their paths: each path names nothing from then on,
// whatever is asked of it, and the relation that named one of them is gone.
TEST_F(AtspiDispatcherTest, ADestroyedControlsPathNamesNothingAndNoRelationNamesIt) {
  // The paths are taken as strings while the controls still exist, as Path needs a live control.
  const std::string paths[] = {Path(sizeLabel), Path(gauge)};
  delete sizeLabel;
  delete gauge;
  struct Case {
    const char* iface;
    const char* member;
    std::function<void(DBusWriter&)> args;
  };
  // The path is looked up before the interface: asking the dead label for a Value property gives
  // an unknown object, whereas a live label called on that interface gives an unknown method.
  const Case cases[] = {
      {Accessible, "GetRole", {}},
      {Accessible, "GetRelationSet", {}},
      {Properties, "Get", [](DBusWriter& w) { w.String(Accessible).String("Name"); }},
      {Properties, "Get", [](DBusWriter& w) { w.String("org.a11y.atspi.Value").String("CurrentValue"); }},
      {Component, "GetExtents", [](DBusWriter& w) { w.UInt32(0); }},
      {Text, "GetText", [](DBusWriter& w) { w.Int32(0).Int32(-1); }},
  };
  for (const std::string& path : paths)
    for (const Case& c : cases) {
      SCOPED_TRACE(path + " " + c.member);
      EXPECT_EQ(ErrorOf(Call(path, c.iface, c.member, c.args)), DBUS_ERROR_UNKNOWN_OBJECT);
    }

  DBusMessage* relations = Call(Path(sizeValue), Accessible, "GetRelationSet");
  // An error reply holds no relation array, so the test stops here rather than unpack one.
  ASSERT_EQ(ErrorOf(relations), "");
  DBusMessageIter it = Body(relations), element;
  dbus_message_iter_recurse(&it, &element);
  EXPECT_EQ(dbus_message_iter_get_arg_type(&element), DBUS_TYPE_INVALID) << "no relation left";
  dbus_int32_t count = -1;
  DBusMessage* children = Call(Path(panel), Properties, "Get", [](DBusWriter& w) { w.String(Accessible).String("ChildCount"); });
  DBusMessageIter ci = Body(children), value;
  dbus_message_iter_recurse(&ci, &value);
  dbus_message_iter_get_basic(&value, &count);
  // Of the panel's three children only the value label is left.
  EXPECT_EQ(count, 1);
}

}  // namespace
