/*
 * Connects the accessibility bridge to the X11 window's shared state. The bridge asks back through
 * three callbacks for the bus address, the window's place and scale, and a queue for keys. Window
 * events pass through Filter before the program handles them.
 */
#include "platform/x11/X11Accessibility.h"

#include "platform/x11/X11State.h"

// The callbacks capture this, so the object must stay at one address for as long as the bridge may
// call them.
X11Accessibility::X11Accessibility(X11State& s, TForm& form)
    : S(s),
      FBridge(form, *s.session, AtspiBridge::Host{
                        [this] { return ScreenBusAddress(); },
                        [this] { return AtspiScreen{S.clientOrigin, S.scale}; },
                        [this](const WindowEvent& key) { S.deferred.push_back(key); },
                    }) {}

void X11Accessibility::StartAfterFirstFrame() {
  if (!FBridge.Started() && S.image) FBridge.Start();
}

// Focus changes are only reported to the bridge and still reach the program. A key the bridge
// takes stops here and can come back later through S.deferred.
bool X11Accessibility::Filter(const WindowEvent& e) {
  switch (e.kind) {
    case WindowEvent::Kind::FocusIn:
    case WindowEvent::Kind::FocusOut:
      FBridge.WindowFocus(e.kind == WindowEvent::Kind::FocusIn);
      return false;
    case WindowEvent::Kind::KeyDown:
    case WindowEvent::Kind::KeyUp:
      return FBridge.TakeKey(e);
    default:
      return false;
  }
}

std::string X11Accessibility::ScreenBusAddress() const {
  // With True the atom is only looked up, so a name nobody has interned gives None and an empty
  // address.
  const Atom property = XInternAtom(S.display, "AT_SPI_BUS", True);
  if (property == None) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string address;
  // The length counts 32-bit units, so at most 4096 bytes are read.
  if (XGetWindowProperty(S.display, S.root, property, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_STRING && format == 8 && data)
    address.assign(reinterpret_cast<const char*>(data), count);
  // The buffer belongs to Xlib and is freed even when the type or format was rejected.
  if (data) XFree(data);
  return address;
}
