// Feeds arbitrary method calls to the accessible tree's dispatch, as any program on the
// accessibility bus may make them: well-formed messages with any path, interface, member and
// arguments, and raw bytes that libdbus makes into a message. Every call must get an answer, and
// nothing may crash or leak; a control hidden or destroyed between calls leaves its path stale.
#include <dbus/dbus.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/linux/atspi/AtspiDispatcher.h"
#include "platform/linux/bus/DBusWriter.h"
#include "ui/TForm.h"
#include "ui/TGauge.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"
#include "ui/TScrollBox.h"

namespace {

// The form becomes the owner and `parent` the container, so the pointer returned is for use, not
// for the caller to keep alive.
template <class T>
T* Put(TForm& form, TWinControl* parent, int left, int top, int width, int height, const char* caption) {
  T* c = new T(&form);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  c->SetCaption(caption);
  return c;
}

struct Tree {
  // The member initializers have run by now, so form and dispatcher exist; the control pointers
  // are set only here.
  Tree() {
    form.SetCaption("Quenlow");
    form.SetClientWidth(200);
    form.SetClientHeight(120);
    scroll = Put<TScrollBox>(form, &form, 0, 0, 200, 120, "");
    panel = Put<TPanel>(form, scroll, 5, 5, 150, 60, "Drive");
    Put<TLabel>(form, panel, 4, 4, 30, 13, "Size:");
    // Each accented letter takes two bytes in UTF-8: the caption is 9 characters but 11 bytes, so
    // text offsets counted in bytes and in characters differ.
    label = Put<TLabel>(form, panel, 40, 4, 60, 13, "25 MB \xC3\xA9t\xC3\xA9");
    gauge = Put<TGauge>(form, panel, 4, 30, 100, 20, "");
    gauge->SetMaxValue(200);
    gauge->SetProgress(50);
    dispatcher.busName = ":1.7";
    // One value is negative and one is above 32767, the most a signed 16-bit integer holds.
    dispatcher.Screen = [] { return AtspiScreen{{-3, 40000}, 360}; };
    // The order fixes the indexes: form 0, scroll 1, panel 2, label 3, gauge 4. LabelPath and
    // GoneLabelPath depend on it.
    for (TControl* c : std::vector<TControl*>{&form, scroll, panel, label, gauge}) paths.push_back(dispatcher.PathOf(c));
    // Until the first RenewLabel this slot repeats the living label's path.
    paths.push_back(paths[LabelPath]);  // the label destroyed last
    paths.push_back("/org/a11y/atspi/accessible/root");
    paths.push_back("/org/a11y/atspi/cache");
    paths.push_back("/org/a11y/atspi/accessible/0");
    // This is 2^32 + 1, which would turn into 1 if the number were cut to 32 bits.
    paths.push_back("/org/a11y/atspi/accessible/4294967297");
    paths.push_back("/");
    paths.push_back(std::string(AtspiDispatcher::AlertPath));
  }
  // Declaration order matters: form takes the backend, objects the form and dispatcher the
  // objects, so each must be built after the one it uses.
  HeadlessBackend backend;
  TForm form{nullptr, &backend};
  TScrollBox* scroll;
  TPanel* panel;
  TLabel* label;
  TGauge* gauge;
  // Destroys the label and puts a new one in its place: the old path names nothing from now on.
  void RenewLabel() {
    delete label;
    label = Put<TLabel>(form, panel, 40, 4, 60, 13, "25 MB \xC3\xA9t\xC3\xA9");
    // The old path is saved before its slot is overwritten. Only the latest gone path is kept; an
    // earlier one drops out of the list.
    paths[GoneLabelPath] = paths[LabelPath];
    paths[LabelPath] = dispatcher.PathOf(label);
  }
  static constexpr std::size_t LabelPath = 3, GoneLabelPath = 5;
  AtspiObjects objects{&form};
  AtspiDispatcher dispatcher{objects};
  std::vector<std::string> paths;
};

// With the null entry the message carries no interface, which D-Bus allows for a method call.
const char* const Interfaces[] = {nullptr,
                                  "org.a11y.atspi.Accessible",
                                  "org.a11y.atspi.Application",
                                  "org.a11y.atspi.Component",
                                  "org.a11y.atspi.Value",
                                  "org.a11y.atspi.Text",
                                  "org.a11y.atspi.Cache",
                                  "org.freedesktop.DBus.Properties",
                                  "org.example.Other"};
// Members are picked independently of the interface, so many calls name a member their interface
// lacks. Name and CurrentValue are properties, not methods.
const char* const Members[] = {
    "GetChildAtIndex", "GetChildren", "GetIndexInParent", "GetRelationSet", "GetRole", "GetRoleName",
    "GetLocalizedRoleName", "GetState", "GetAttributes", "GetApplication", "GetInterfaces", "Get", "GetAll", "Set",
    "GetApplicationBusAddress", "GetLocale", "Contains", "GetAccessibleAtPoint", "GetExtents", "GetPosition", "GetSize",
    "GetLayer", "GetMDIZOrder", "GrabFocus", "GetAlpha", "GetText", "GetCharacterAtOffset", "GetTextAtOffset",
    "GetTextBeforeOffset", "GetTextAfterOffset", "GetStringAtOffset", "GetNSelections", "GetCharacterExtents",
    "GetRangeExtents", "GetOffsetAtPoint", "GetAttributeRun", "GetDefaultAttributes", "GetDefaultAttributeSet",
    "GetAttributeValue", "GetItems", "Name", "CurrentValue", "Explode"};

// Reads the fuzzer's bytes from the front. Past the end Byte gives 0, so an input of any length
// decodes to a complete call.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  bool More() const { return size > 0; }
  std::uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  std::int32_t Int() {
    std::uint32_t v = 0;
    // The first byte is the highest: 00 00 01 02 reads as 258, and a lone 01 before the end as
    // 0x01000000.
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return std::int32_t(v);
  }
  std::string Text() {
    std::string s;
    // At most 23 bytes, fewer if the input runs out; they may include zeros and invalid UTF-8.
    for (int n = Byte() % 24; n > 0 && size; --n) s += char(Byte());
    return s;
  }
};

// Appends up to six arguments, stopping when the input ends. A byte picks the type and the next
// ones give the value: 00 00 00 00 05 03 01 writes Int32 5, then Bool true.
void WriteArguments(Input& in, DBusWriter& w) {
  for (int n = 0; n < 6 && in.More(); ++n) {
    switch (in.Byte() % 9) {
      case 0: w.Int32(in.Int()); break;
      case 1: w.UInt32(std::uint32_t(in.Int())); break;
      case 2: w.String(in.Text()); break;
      case 3: w.Bool(in.Byte() & 1); break;
      case 4: w.Double(double(in.Int()) / 7); break;
      case 5: w.Int16(short(in.Int())); break;
      case 6: w.Open(DBUS_TYPE_VARIANT, "i").Int32(in.Int()).Close(); break;
      case 7: w.Open(DBUS_TYPE_VARIANT, "s").String(in.Text()).Close(); break;
      case 8: w.Reference(in.Text(), "/org/a11y/atspi/accessible/1"); break;
    }
  }
}

void Answer(Tree& t, DBusMessage* call) {
  DBusMessage* reply = t.dispatcher.Answer(call);
  // A method call left without a reply aborts, which the fuzzer reports as a crash. Other message
  // types, which raw bytes can produce, may go unanswered.
  if (dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL && !reply) std::abort();
  if (reply) dbus_message_unref(reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and kept for the whole run, so a renewed label and its gone path carry over to
  // later inputs.
  static Tree* tree = new Tree;
  Input in{data, size};
  // Bit 1 selects raw bytes, 2 hides the panel, 4 hides the label, 8 renews the label and 16 sets
  // an alert. So mode 10 hides the panel and renews the label.
  const std::uint8_t mode = in.Byte();
  tree->panel->SetVisible(!(mode & 2));
  // Must come before the label's visibility is set, so that the setting reaches the new label.
  if (mode & 8) tree->RenewLabel();
  tree->label->SetVisible(!(mode & 4));
  if (mode & 16) tree->dispatcher.alert = "d: [USB] 80 MB free of 16000 MB (99 % used)";
  else tree->dispatcher.alert.reset();
  if (mode & 1) {
    DBusError error;
    dbus_error_init(&error);
    // All bytes after the mode are taken as one message; if they do not form one, the result is
    // null and the error is filled in.
    if (DBusMessage* m = dbus_message_demarshal(reinterpret_cast<const char*>(in.data), int(in.size), &error)) {
      Answer(*tree, m);
      dbus_message_unref(m);
    }
    dbus_error_free(&error);
    return 0;
  }
  // The modulo keeps the index in range for any byte; an exhausted input picks entry 0, the form.
  const std::string& path = tree->paths[in.Byte() % tree->paths.size()];
  const char* iface = Interfaces[in.Byte() % std::size(Interfaces)];
  const char* member = Members[in.Byte() % std::size(Members)];
  DBusMessage* call = dbus_message_new_method_call(":1.9", path.c_str(), iface, member);
  // A reply refers to its call by a nonzero serial. Sending would normally assign one, but this
  // call goes straight to the dispatcher.
  dbus_message_set_serial(call, 1);
  DBusWriter w(call);
  WriteArguments(in, w);
  Answer(*tree, call);
  dbus_message_unref(call);
  return 0;
}
