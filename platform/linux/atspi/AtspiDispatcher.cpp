/*
 * Answers the D-Bus method calls made on the window's accessible objects. Answer turns the call's
 * path into a Target (the application root, the cache, the notice box or one control), checks that
 * this target offers the interface named, and passes the call to the method for that interface.
 * Property calls go through AnswerProperties, which leaves the values to WriteProperty. Each
 * handler builds a new reply or error message and returns it to its caller, which then owns it.
 * Controls are looked up and read afresh on each call; of the state held between calls, appId is
 * the one a call changes here.
 */
#include "platform/linux/atspi/AtspiDispatcher.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gfx/ScaleRule.h"
#include "platform/linux/bus/DBusWriter.h"
#include "ui/Accessible.h"
#include "ui/TForm.h"

namespace {

constexpr const char* AccessibleIface = "org.a11y.atspi.Accessible";
constexpr const char* ApplicationIface = "org.a11y.atspi.Application";
constexpr const char* ComponentIface = "org.a11y.atspi.Component";
constexpr const char* ValueIface = "org.a11y.atspi.Value";
constexpr const char* TextIface = "org.a11y.atspi.Text";
constexpr const char* CacheIface = "org.a11y.atspi.Cache";

// Numbers from the AT-SPI enumerations.
enum AtspiRole : unsigned {
  RoleAlert = 2,
  RoleComboBox = 11, RoleFrame = 23, RoleLabel = 29, RolePanel = 39, RoleProgressBar = 42,
  RoleScrollPane = 49, RoleApplication = 75
};
// These are bit positions, not masks: GetState turns them into bits of two 32-bit words.
enum AtspiState : unsigned {
  StateActive = 1, StateEnabled = 8, StateFocusable = 11, StateFocused = 12, StateSensitive = 24,
  StateShowing = 25, StateVisible = 30
};
constexpr unsigned RelationLabelledBy = 2;
constexpr unsigned CoordScreen = 0, CoordWindow = 1, CoordParent = 2;
constexpr unsigned LayerWidget = 3, LayerWindow = 7;

// Number and name sit in one row so that GetRole and GetRoleName agree about a control.
struct RoleName {
  TAccRole role;
  unsigned number;
  const char* name;
};
// The panel row must stay second, since RoleOf falls back to Roles[1]. The application and the
// notice box are not controls, so their roles are written directly where they are answered.
constexpr RoleName Roles[] = {
    {TAccRole::arFrame, RoleFrame, "frame"},
    {TAccRole::arGrouping, RolePanel, "panel"},
    {TAccRole::arStaticText, RoleLabel, "label"},
    {TAccRole::arProgressBar, RoleProgressBar, "progress bar"},
    {TAccRole::arComboBox, RoleComboBox, "combo box"},
    {TAccRole::arScrollPane, RoleScrollPane, "scroll pane"},
};

// Returns a reference into the static table, so it stays valid after the call. A control whose
// role has no row is announced as a panel.
const RoleName& RoleOf(const TControl& c) {
  for (const RoleName& r : Roles)
    if (r.role == c.AccRole()) return r;
  return Roles[1];
}

// The new message is a reply to `call` and belongs to whoever receives the return value.
DBusMessage* Error(DBusMessage* call, const char* name, const char* text) {
  return DBus().message_new_error(call, name, text);
}
DBusMessage* BadArguments(DBusMessage* call) { return Error(call, DBUS_ERROR_INVALID_ARGS, "invalid arguments"); }

// The byte offset where each character of a UTF-8 text begins, and its end last.
std::vector<std::size_t> CharStarts(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so every other byte starts a character. For
  // "aé" (bytes 61 C3 A9) the result is {0, 1, 3}: two characters and the end.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  // The closing entry lets character i always be measured as starts[i + 1] - starts[i], the last
  // one included, and makes an empty text yield {0}, a count of zero.
  starts.push_back(s.size());
  return starts;
}

// A text split into characters, with offsets counted in characters as AT-SPI counts them.
struct CharText {
  explicit CharText(std::string text) : bytes(std::move(text)), starts(CharStarts(bytes)) {}
  int Count() const { return int(starts.size()) - 1; }
  int Clamp(int offset) const { return std::clamp(offset, 0, Count()); }
  // Takes character offsets, in whatever range the caller sent them. Both are clamped first, so
  // the indexing below stays within `starts`; a reversed or empty range gives an empty string.
  std::string Slice(int from, int to) const {
    from = Clamp(from);
    to = Clamp(to);
    if (from >= to) return {};
    return bytes.substr(starts[from], starts[to] - starts[from]);
  }
  // Needs 0 <= i < Count(); callers check the bound before calling.
  bool Blank(int i) const { return bytes[starts[i]] == ' ' || bytes[starts[i]] == '\t'; }
  // [start, end) of the word at `offset` (a run of non-blanks), with the blanks after it when
  // `trailing`.
  std::pair<int, int> Word(int offset, bool trailing) const {
    // An offset past the end counts as the last character. In an empty text it becomes 0, both
    // loops stop at once and the result is {0, 0}.
    offset = std::clamp(offset, 0, std::max(0, Count() - 1));
    // On a blank that directly follows a word, the backward step still finds that word. In "ab
    // cd", offset 2 gives {0, 2}, or {0, 3} with `trailing`.
    int start = offset, end = offset;
    while (start > 0 && !Blank(start - 1)) --start;
    while (end < Count() && !Blank(end)) ++end;
    if (trailing)
      while (end < Count() && Blank(end)) ++end;
    return {start, end};
  }
  int CodePoint(int offset) const {
    // An offset outside the text answers 0 instead of an error.
    if (offset < 0 || offset >= Count()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + starts[offset]);
    const int length = int(starts[offset + 1] - starts[offset]);
    if (length == 1) return p[0];
    // The lead byte of an n-byte sequence carries its length in the top bits, and the shift masks
    // them off. For "é" (C3 A9) the mask is 0xFF >> 3 = 0x1F, which leaves 3; the loop then adds
    // six bits, (3 << 6) | 0x29 = 0xE9.
    int value = p[0] & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) value = (value << 6) | (p[i] & 0x3F);
    return value;
  }
  // Must be declared before `starts`: members are initialised in declaration order, and the
  // constructor computes `starts` from `bytes`.
  std::string bytes;
  std::vector<std::size_t> starts;
};

// Compares the whole signature, "" meaning no arguments. The handlers call this before
// message_get_args, which is why they can pass it no error object: the types are already known to
// match.
bool Args(DBusMessage* call, const char* signature) { return DBus().message_has_signature(call, signature); }

}  // namespace

// What a call's path named. Answer sets exactly one of the four. In AnswerAccessible a null
// `control` therefore means the application root, because the notice box has its own handler and
// the cache is dealt with earlier.
struct AtspiDispatcher::Target {
  bool root = false;
  bool cache = false;
  bool alert = false;
  TControl* control = nullptr;
};

// A null control stands for the application root. This is how a control without an accessible
// parent comes to name the root as its parent.
std::string AtspiDispatcher::PathOf(const TControl* control) {
  return control ? AtspiObjects::PathOf(*control) : std::string(AtspiObjects::RootPath);
}

void AtspiDispatcher::WriteReference(DBusWriter& w, const TControl* control) { w.Reference(busName, PathOf(control)); }

// The control's rectangle in device pixels, in the requested coordinate system. AccRect is scaled
// first and then moved, so the size is the same for each type. With a parent at left 40 and the
// control at 100, the parent-relative left is 60. An unknown type, or a parent-relative request
// without a parent, gets the window-relative rectangle.
Rect AtspiDispatcher::Extents(const TControl& control, unsigned coordType) {
  const AtspiScreen screen = Screen();
  // A scale below the minimum, zero for example, is raised to it. AnswerComponent applies the same
  // bound when it converts points back; the two must agree, or hits would drift from the
  // rectangles reported here.
  const int n = std::max(kMinScale120, screen.scale);
  const Rect out = ToDevice(control.AccRect(), n);
  if (coordType == CoordScreen) return out.translated(screen.clientOrigin.x, screen.clientOrigin.y);
  if (coordType == CoordParent) {
    if (const TControl* parent = control.AccParent()) {
      const Rect p = ToDevice(parent->AccRect(), n);
      return out.translated(-p.left, -p.top);
    }
  }
  return out;
}

// The one place that decides which interfaces an object has. Method dispatch, property access and
// GetInterfaces all ask it, so what is advertised matches what is answered. Value and Text depend
// on the control; the cache target gets false for everything.
bool AtspiDispatcher::Implements(const Target& t, std::string_view iface) const {
  if (t.root) return iface == AccessibleIface || iface == ApplicationIface;
  if (t.alert) return iface == AccessibleIface;
  if (!t.control) return false;
  if (iface == AccessibleIface || iface == ComponentIface) return true;
  if (iface == ValueIface) return t.control->AccValue().has_value();
  if (iface == TextIface)
    return t.control->AccRole() == TAccRole::arStaticText || t.control->AccRole() == TAccRole::arComboBox;
  return false;
}

// Returns null for a message that is not a method call, since signals and replies get no answer.
// Any other message gets a reply or an error.
DBusMessage* AtspiDispatcher::Answer(DBusMessage* call) {
  if (DBus().message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return nullptr;
  const char* path = DBus().message_get_path(call);
  const char* iface = DBus().message_get_interface(call);
  const char* member = DBus().message_get_member(call);
  if (!path || !member) return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  Target t;
  if (path == CachePath) {
    t.cache = true;
  } else if (path == AlertPath) {
    // The notice box's path exists only while there is alert text; after that it is refused like
    // any unknown object.
    if (!alert) return Error(call, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
    t.alert = true;
  } else if (AtspiObjects::IsRoot(path)) {
    t.root = true;
  } else {
    // The path is resolved on each call, so one that no longer leads to a control ends in an error
    // and no handler sees a null control.
    t.control = FObjects.Resolve(path);
    if (!t.control) return Error(call, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
  }
  // D-Bus lets a caller omit the interface. Such a call becomes "", which matches no interface
  // here, and is refused as an unknown method.
  const std::string_view i = iface ? iface : "";
  const std::string_view m = member;
  // Has to come before the interface check below: the Properties interface is not one Implements
  // knows, and the interface really meant is an argument that AnswerProperties checks itself.
  if (i == DBUS_INTERFACE_PROPERTIES) return AnswerProperties(call, t, m);
  if (t.cache) {
    if (i == CacheIface && m == "GetItems" && Args(call, "")) {
      DBusMessage* reply = DBus().message_new_method_return(call);
      // Even an empty array must state its element type on D-Bus, hence the full signature with no
      // items.
      DBusWriter(reply).Open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)").Close();
      return reply;
    }
    return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  }
  if (!Implements(t, i)) return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such interface here");
  if (i == AccessibleIface) return t.alert ? AnswerAlert(call, m) : AnswerAccessible(call, t, m);
  if (i == ApplicationIface) {
    DBusMessage* reply = DBus().message_new_method_return(call);
    if (m == "GetApplicationBusAddress" && Args(call, "")) {
      DBusWriter(reply).String("");
      return reply;
    }
    if (m == "GetLocale" && Args(call, "u")) {
      DBusWriter(reply).String("C");
      return reply;
    }
    // The reply was created before the member was matched, so it has to be released before an
    // error is returned in its place. The other handlers do the same.
    DBus().message_unref(reply);
    return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  }
  if (i == ComponentIface) return AnswerComponent(call, *t.control, m);
  if (i == TextIface) return AnswerText(call, *t.control, m);
  // Reached by methods on the Value interface, which is served through properties alone.
  return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
}

DBusMessage* AtspiDispatcher::AnswerProperties(DBusMessage* call, const Target& t, std::string_view member) {
  // The properties GetAll lists. Each pair must be one that WriteProperty accepts on any target
  // implementing that interface, because GetAll ignores its result: a rejected name would leave a
  // dictionary entry with a key and no value.
  static constexpr std::array<std::pair<const char*, const char*>, 16> All = {{
      {AccessibleIface, "Name"}, {AccessibleIface, "Description"}, {AccessibleIface, "Parent"},
      {AccessibleIface, "ChildCount"}, {AccessibleIface, "Locale"}, {AccessibleIface, "AccessibleId"},
      {ApplicationIface, "ToolkitName"}, {ApplicationIface, "Version"}, {ApplicationIface, "AtspiVersion"},
      {ApplicationIface, "Id"}, {ValueIface, "MinimumValue"}, {ValueIface, "MaximumValue"},
      {ValueIface, "CurrentValue"}, {ValueIface, "MinimumIncrement"}, {TextIface, "CharacterCount"},
      {TextIface, "CaretOffset"},
  }};
  const char* iface = nullptr;
  const char* name = nullptr;
  if (member == "Get" && Args(call, "ss")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    if (!Implements(t, iface)) return Error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface here");
    DBusMessage* reply = DBus().message_new_method_return(call);
    DBusWriter w(reply);
    // WriteProperty writes nothing when it returns false, so the unused reply can simply be
    // dropped for an error.
    if (WriteProperty(t, iface, name, w)) return reply;
    DBus().message_unref(reply);
    return Error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
  }
  if (member == "GetAll" && Args(call, "s")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID);
    // The cache passes although it implements no interface; it gets an empty dictionary. A Get on
    // it is still refused above.
    if (!t.cache && !Implements(t, iface)) return Error(call, DBUS_ERROR_UNKNOWN_INTERFACE, "no such interface here");
    DBusMessage* reply = DBus().message_new_method_return(call);
    DBusWriter w(reply);
    w.Open(DBUS_TYPE_ARRAY, "{sv}");
    if (!t.cache) {
      for (const auto& [owner, property] : All) {
        if (std::string_view(owner) != iface) continue;
        w.Open(DBUS_TYPE_DICT_ENTRY).String(property);
        WriteProperty(t, owner, property, w);
        w.Close();
      }
    }
    w.Close();
    return reply;
  }
  if (member == "Set" && Args(call, "ssv")) {
    DBusMessageIter it, value;
    DBus().message_iter_init(call, &it);
    DBus().message_iter_get_basic(&it, &iface);
    DBus().message_iter_next(&it);
    DBus().message_iter_get_basic(&it, &name);
    DBus().message_iter_next(&it);
    DBus().message_iter_recurse(&it, &value);
    // The application's Id is the single writable property, and it must arrive as an int32. The
    // AT-SPI registry uses it to number applications. Any other Set, even for a name that does not
    // exist, is answered as read-only.
    if (t.root && std::string_view(iface) == ApplicationIface && std::string_view(name) == "Id" &&
        DBus().message_iter_get_arg_type(&value) == DBUS_TYPE_INT32) {
      dbus_int32_t id = 0;
      DBus().message_iter_get_basic(&value, &id);
      appId = id;
      return DBus().message_new_method_return(call);
    }
    return Error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "read-only property");
  }
  // A known member that gets this far had the wrong signature, so the arguments are blamed and not
  // the method.
  if (member == "Get" || member == "GetAll" || member == "Set") return BadArguments(call);
  return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
}

// Writes one property as a variant and returns true, or returns false with nothing written when
// the target has no such property. Callers rely on that to choose between reply and error.
bool AtspiDispatcher::WriteProperty(const Target& t, std::string_view iface, std::string_view name, DBusWriter& w) {
  auto string = [&w](std::string_view s) { w.Open(DBUS_TYPE_VARIANT, "s").String(s).Close(); };
  auto int32 = [&w](int v) { w.Open(DBUS_TYPE_VARIANT, "i").Int32(v).Close(); };
  auto number = [&w](double v) { w.Open(DBUS_TYPE_VARIANT, "d").Double(v).Close(); };
  TControl* c = t.control;
  // The notice box has no control behind it, so this must be handled before the general branch,
  // where a null control would be described as the application.
  if (iface == AccessibleIface && t.alert) {
    if (name == "Name") string(alert.value_or(""));
    else if (name == "Description" || name == "Locale" || name == "AccessibleId") string("");
    else if (name == "ChildCount") int32(0);
    else if (name == "Parent") w.Open(DBUS_TYPE_VARIANT, "(so)").Reference(busName, AtspiObjects::RootPath).Close();
    else return false;
    return true;
  }
  if (iface == AccessibleIface) {
    if (name == "Name") string(c ? c->AccName() : std::string("quenlow"));
    else if (name == "Description" || name == "Locale" || name == "AccessibleId") string("");
    else if (name == "ChildCount")
      int32(c ? int(c->AccChildren().size()) : (FObjects.Form() ? 1 : 0) + (alert ? 1 : 0));
    else if (name == "Parent") {
      w.Open(DBUS_TYPE_VARIANT, "(so)");
      // The root's parent is the object held in parentBus and parentPath. WriteReference would not
      // do here, as it puts the program's own bus name in the reference.
      if (t.root) w.Reference(parentBus, parentPath);
      else WriteReference(w, c->AccParent());
      w.Close();
    } else return false;
    return true;
  }
  if (iface == ApplicationIface && t.root) {
    if (name == "ToolkitName") string("quenlow");
    else if (name == "Version") string(QUENLOW_VERSION);
    else if (name == "AtspiVersion") string("2.1");
    else if (name == "Id") int32(appId);
    else return false;
    return true;
  }
  if (iface == ValueIface && c) {
    const std::optional<TAccValue> v = c->AccValue();
    if (!v) return false;
    if (name == "MinimumValue") number(v->minimum);
    else if (name == "MaximumValue") number(v->maximum);
    else if (name == "CurrentValue") number(v->current);
    else if (name == "MinimumIncrement") number(1);
    else return false;
    return true;
  }
  if (iface == TextIface && c) {
    if (name == "CharacterCount") int32(CharText(c->AccName()).Count());
    else if (name == "CaretOffset") int32(0);
    else return false;
    return true;
  }
  return false;
}

// Serves the root and controls alike. The root's children are the form, if it still exists, and
// then the notice box while it is open; that order must match ChildCount and the index AnswerAlert
// reports.
DBusMessage* AtspiDispatcher::AnswerAccessible(DBusMessage* call, const Target& t, std::string_view m) {
  TControl* c = t.control;
  TForm* form = FObjects.Form();
  const std::vector<TControl*> children =
      c ? c->AccChildren() : (form ? std::vector<TControl*>{form} : std::vector<TControl*>{});
  DBusMessage* reply = DBus().message_new_method_return(call);
  DBusWriter w(reply);
  const bool withAlert = t.root && alert;  // the application's last child
  if (m == "GetChildAtIndex" && Args(call, "i")) {
    dbus_int32_t index = -1;
    DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    // Tested before the range check, since the notice box lies one past the listed children: index
    // 1 with a form, 0 without. A negative index converts to a huge unsigned value, fails this
    // test and is refused below.
    if (withAlert && std::size_t(index) == children.size()) {
      w.Reference(busName, AlertPath);
      return reply;
    }
    if (index < 0 || std::size_t(index) >= children.size()) {
      DBus().message_unref(reply);
      return Error(call, DBUS_ERROR_INVALID_ARGS, "child index out of range");
    }
    WriteReference(w, children[std::size_t(index)]);
  } else if (m == "GetChildren" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "(so)");
    for (const TControl* child : children) WriteReference(w, child);
    if (withAlert) w.Reference(busName, AlertPath);
    w.Close();
  } else if (m == "GetIndexInParent" && Args(call, "")) {
    // Stays -1 for a control that has no parent or that its parent does not list. The form is
    // matched first because its parent, the root, is not a TControl that could be searched.
    int index = -1;
    if (c == form) index = 0;
    else if (c && c->AccParent()) {
      const std::vector<TControl*> siblings = c->AccParent()->AccChildren();
      const auto it = std::find(siblings.begin(), siblings.end(), c);
      if (it != siblings.end()) index = int(it - siblings.begin());
    }
    w.Int32(index);
  } else if (m == "GetRelationSet" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "(ua(so))");
    if (const TControl* label = c ? c->AccLabelledBy() : nullptr) {
      w.Open(DBUS_TYPE_STRUCT).UInt32(RelationLabelledBy).Open(DBUS_TYPE_ARRAY, "(so)");
      WriteReference(w, label);
      // Closes the inner array, then the struct; the outer array is closed below whether or not
      // there is a label.
      w.Close().Close();
    }
    w.Close();
  } else if (m == "GetRole" && Args(call, "")) {
    w.UInt32(c ? RoleOf(*c).number : RoleApplication);
  } else if ((m == "GetRoleName" || m == "GetLocalizedRoleName") && Args(call, "")) {
    w.String(c ? RoleOf(*c).name : "application");
  } else if (m == "GetState" && Args(call, "")) {
    std::array<unsigned, 2> words{};
    // The word is state / 32 and the bit is state % 32: StateShowing, 25, sets bit 25 of the first
    // word. The states used here are all below 32, so the second word stays zero, but the pair is
    // sent regardless.
    auto set = [&words](unsigned state) { words[state / 32] |= 1u << (state % 32); };
    if (c) {
      const TAccStates s = c->AccStates();
      if (s.visible) set(StateVisible);
      if (s.showing) set(StateShowing);
      if (s.enabled) set(StateEnabled), set(StateSensitive);
      if (s.focusable) set(StateFocusable);
      if (s.focused) set(StateFocused);
      // The form also counts as active while the dispatcher's own `active` flag is set, whatever
      // its AccStates say.
      if (s.active || (c == form && active)) set(StateActive);
    }
    w.Open(DBUS_TYPE_ARRAY, "u").UInt32(words[0]).UInt32(words[1]).Close();
  } else if (m == "GetAttributes" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "{ss}");
    if (t.root) w.Open(DBUS_TYPE_DICT_ENTRY).String("toolkit").String("quenlow").Close();
    w.Close();
  } else if (m == "GetApplication" && Args(call, "")) {
    WriteReference(w, nullptr);
  } else if (m == "GetInterfaces" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "s");
    for (const char* iface : {AccessibleIface, ApplicationIface, ComponentIface, ValueIface, TextIface})
      if (Implements(t, iface)) w.String(iface);
    w.Close();
  } else {
    DBus().message_unref(reply);
    return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method, or wrong arguments");
  }
  return reply;
}

// The notice box is a childless object made of fixed answers; its text is served as the Name
// property.
DBusMessage* AtspiDispatcher::AnswerAlert(DBusMessage* call, std::string_view m) {
  DBusMessage* reply = DBus().message_new_method_return(call);
  DBusWriter w(reply);
  if (m == "GetChildren" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "(so)").Close();
  } else if (m == "GetIndexInParent" && Args(call, "")) {
    // Follows the form among the root's children, and moves up to 0 once the form is gone.
    w.Int32(FObjects.Form() ? 1 : 0);
  } else if ((m == "GetRelationSet" && Args(call, ""))) {
    w.Open(DBUS_TYPE_ARRAY, "(ua(so))").Close();
  } else if (m == "GetRole" && Args(call, "")) {
    w.UInt32(RoleAlert);
  } else if ((m == "GetRoleName" || m == "GetLocalizedRoleName") && Args(call, "")) {
    w.String("alert");
  } else if (m == "GetState" && Args(call, "")) {
    const unsigned states = 1u << StateVisible | 1u << StateShowing | 1u << StateEnabled | 1u << StateSensitive;
    w.Open(DBUS_TYPE_ARRAY, "u").UInt32(states).UInt32(0).Close();
  } else if (m == "GetAttributes" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "{ss}").Close();
  } else if (m == "GetApplication" && Args(call, "")) {
    WriteReference(w, nullptr);
  } else if (m == "GetInterfaces" && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "s").String(AccessibleIface).Close();
  } else {
    DBus().message_unref(reply);
    // With no children, no index can be valid, so GetChildAtIndex reports bad arguments and not a
    // missing method.
    return Error(call, m == "GetChildAtIndex" ? DBUS_ERROR_INVALID_ARGS : DBUS_ERROR_UNKNOWN_METHOD,
                 "no such method, or wrong arguments");
  }
  return reply;
}

DBusMessage* AtspiDispatcher::AnswerComponent(DBusMessage* call, TControl& c, std::string_view m) {
  dbus_int32_t x = 0, y = 0;
  dbus_uint32_t coords = 0;
  DBusMessage* reply = DBus().message_new_method_return(call);
  DBusWriter w(reply);
  if ((m == "Contains" || m == "GetAccessibleAtPoint") && Args(call, "iiu")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32, &coords,
                          DBUS_TYPE_INVALID);
    const bool inside = Extents(c, coords).contains({x, y});
    if (m == "Contains") {
      w.Bool(inside);
      return reply;
    }
    // The child of this object that holds the deepest control at the point.
    const TControl* hit = nullptr;
    if (inside && FObjects.Form()) {
      const Rect screen = Extents(c, CoordScreen), here = Extents(c, coords);
      const AtspiScreen s = Screen();
      const int n = std::max(kMinScale120, s.scale);
      // Subtracting here.left makes the point relative to this control, and adding screen.left
      // less the client origin makes it relative to the window, whichever system the caller used.
      // With parent-relative left 60, screen left 600 and origin 500, x = 80 becomes 80 + 600 - 60
      // - 500 = 120.
      const int sx = x + screen.left - here.left - s.clientOrigin.x;
      const int sy = y + screen.top - here.top - s.clientOrigin.y;
      // The hit test works in design units, so the point is scaled back. A negative coordinate is
      // passed as -1 and not scaled.
      hit = FObjects.Form()->AccHitTest({sx >= 0 ? ToDesign(sx, n) : -1, sy >= 0 ? ToDesign(sy, n) : -1});
      while (hit && hit->AccParent() != &c) hit = hit->AccParent();
    }
    // The climb stops at a direct child of this control. If the deepest hit is the control itself,
    // or lies in another branch, it runs out of parents and the null reference is returned.
    if (hit) WriteReference(w, hit);
    else w.Reference(busName, AtspiObjects::NullPath);
    return reply;
  }
  if ((m == "GetExtents" || m == "GetPosition") && Args(call, "u")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID);
    const Rect r = Extents(c, coords);
    // GetExtents returns one struct of four integers, while GetPosition returns two separate
    // values; the signatures differ and clients depend on them.
    if (m == "GetExtents") w.Open(DBUS_TYPE_STRUCT).Int32(r.left).Int32(r.top).Int32(r.width()).Int32(r.height()).Close();
    else w.Int32(r.left).Int32(r.top);
    return reply;
  }
  if (m == "GetSize" && Args(call, "")) {
    const Rect r = Extents(c, CoordWindow);
    w.Int32(r.width()).Int32(r.height());
  } else if (m == "GetLayer" && Args(call, "")) {
    w.UInt32(&c == FObjects.Form() ? LayerWindow : LayerWidget);
  } else if (m == "GetMDIZOrder" && Args(call, "")) {
    w.Int16(0);
  } else if (m == "GrabFocus" && Args(call, "")) {
    w.Bool(false);
  } else if (m == "GetAlpha" && Args(call, "")) {
    w.Double(1.0);
  } else {
    DBus().message_unref(reply);
    return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method, or wrong arguments");
  }
  return reply;
}

DBusMessage* AtspiDispatcher::AnswerText(DBusMessage* call, TControl& c, std::string_view m) {
  const CharText text(c.AccName());
  dbus_int32_t a = 0, b = 0;
  dbus_uint32_t kind = 0;
  DBusMessage* reply = DBus().message_new_method_return(call);
  DBusWriter w(reply);
  // Returns the text together with its offsets, clamped as Slice clamps them, so the range
  // reported is the range that was cut.
  auto span = [&](int from, int to) { w.String(text.Slice(from, to)).Int32(text.Clamp(from)).Int32(text.Clamp(to)); };
  if (m == "GetText" && Args(call, "ii")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID);
    // A negative end means the end of the text, so (0, -1) fetches all of it.
    w.String(text.Slice(a, b < 0 ? text.Count() : b));
  } else if (m == "GetCharacterAtOffset" && Args(call, "i")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &a, DBUS_TYPE_INVALID);
    w.Int32(text.CodePoint(a));
  } else if ((m == "GetTextAtOffset" || m == "GetTextBeforeOffset" || m == "GetTextAfterOffset" ||
              m == "GetStringAtOffset") &&
             Args(call, "iu")) {
    DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &kind, DBUS_TYPE_INVALID);
    // Boundaries: 0 a character, 1-2 a word, more a sentence or line (a label is one line).
    // GetStringAtOffset's granularities: 0 a character, 1 a word, more the line.
    const bool granularity = m == "GetStringAtOffset";
    const bool byChar = kind == 0;
    const bool byWord = granularity ? kind == 1 : (kind == 1 || kind == 2);
    const int shift = m == "GetTextBeforeOffset" ? -1 : m == "GetTextAfterOffset" ? 1 : 0;
    if (byChar) {
      const long long at = (long long)a + shift;  // the caller's offset may be any 32-bit value
      if (at < 0 || at >= text.Count()) span(0, 0);
      else span(int(at), int(at) + 1);
    } else if (byWord) {
      auto [from, to] = text.Word(a, !granularity);
      // The word before is found from the character just ahead of this one. In "ab cd", offset 3
      // lies in {3, 5}, and Word(2, true) gives {0, 3}, "ab ". At the first word there is nothing
      // before, hence {0, 0}.
      if (shift < 0) std::tie(from, to) = from > 0 ? text.Word(from - 1, true) : std::pair{0, 0};
      // Works because `to` already includes the trailing blanks and so stands on the next word:
      // from offset 0 in "ab cd", `to` is 3 and the next word is {3, 5}. At the end of the text
      // the result is an empty span there.
      if (shift > 0) std::tie(from, to) = to < text.Count() ? text.Word(to, true) : std::pair{to, to};
      span(from, to);
    } else {
      // The whole text is a single line, so the line before or after it is empty.
      if (shift == 0) span(0, text.Count());
      else span(0, 0);
    }
  } else if (m == "GetNSelections" && Args(call, "")) {
    w.Int32(0);
  } else if ((m == "GetCharacterExtents" && Args(call, "iu")) || (m == "GetRangeExtents" && Args(call, "iiu"))) {
    // Where the glyphs lie is the font's business; the label's own rectangle is close enough.
    const char* sig = DBus().message_get_signature(call);
    // The signature tells the two calls apart. The offsets are read just to reach the last
    // argument: `kind` holds the coordinate type here, not a boundary.
    if (std::string_view(sig) == "iu")
      DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &a, DBUS_TYPE_UINT32, &kind, DBUS_TYPE_INVALID);
    else
      DBus().message_get_args(call, nullptr, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_UINT32, &kind,
                            DBUS_TYPE_INVALID);
    const Rect r = Extents(c, kind);
    w.Int32(r.left).Int32(r.top).Int32(r.width()).Int32(r.height());
  } else if (m == "GetOffsetAtPoint" && Args(call, "iiu")) {
    w.Int32(-1);
  } else if ((m == "GetAttributes" && Args(call, "i")) || (m == "GetAttributeRun" && Args(call, "ib"))) {
    // One run without attributes covers the whole text, whatever offset was asked for.
    w.Open(DBUS_TYPE_ARRAY, "{ss}").Close().Int32(0).Int32(text.Count());
  } else if ((m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") && Args(call, "")) {
    w.Open(DBUS_TYPE_ARRAY, "{ss}").Close();
  } else if (m == "GetAttributeValue" && Args(call, "is")) {
    w.String("");
  } else {
    DBus().message_unref(reply);
    return Error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method, or wrong arguments");
  }
  return reply;
}
