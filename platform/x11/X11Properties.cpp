/*
 * Creates top-level windows and writes the properties that describe them to the window manager,
 * and reads one property back from the root window. CreateTopLevel leaves the window unmapped so
 * that the caller can set the properties first. Each write replaces the whole property, so a
 * caller wanting other values than SetWindowProperties gives must write them after it. Xlib copies
 * the data into its request, which is why local buffers are enough.
 */
#include "platform/x11/X11Properties.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/ScaleRule.h"
#include "platform/AppIcon.h"

namespace {

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

// WM_NAME is Latin-1 for old window managers; what Latin-1 lacks becomes '?'.
std::string ToLatin1(std::string_view utf8) {
  // The bytes C3 A9 give length 2 and code 3, then (3 << 6) | 0x29 = 0xE9, which fits in one byte.
  // E2 82 AC gives 0x20AC, beyond Latin-1, so the three bytes become a single '?'.
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    unsigned code = length == 1 ? b : length == 2 ? b & 0x1Fu : length == 3 ? b & 0x0Fu : b & 0x07u;
    // Checked before the loop reads on, so a sequence cut off by the end of the text is not read
    // past it.
    bool valid = length != 0 && i + std::size_t(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
      valid = (c & 0xC0) == 0x80;
      code = (code << 6) | (c & 0x3Fu);
    }
    out += valid && code < 0x100 ? char(code) : '?';
    // After a malformed sequence only one byte is skipped, so a good character right behind it is
    // still found.
    i += valid ? std::size_t(length) : 1;
  }
  return out;
}

// _NET_WM_ICON: for each size, width, height, then ARGB rows; format-32 data travels as longs.
// The sizes grow with the scale, so that a dense screen gets icons drawn for it.
std::vector<unsigned long> IconData(int scale) {
  std::vector<unsigned long> d;
  for (int size : {16, 32, 48}) {
    // At scale 240, which is 2 in 120ths, size 16 gives a side of 32: two longs for the size and
    // 1024 for the pixels.
    const int side = ToDevice(size, scale);
    const Surface icon = DrawAppIcon(side);
    d.push_back(unsigned(side));
    d.push_back(unsigned(side));
    d.insert(d.end(), icon.pixels().begin(), icon.pixels().end());  // ARGB already
  }
  return d;
}

}  // namespace

Window CreateTopLevel(X11State& s, const Rect& r, long eventMask) {
  XSetWindowAttributes a{};
  a.background_pixmap = None;
  // The border pixel and colormap must be given even with no border: where the visual or depth
  // differs from the root's, the server refuses the defaults with BadMatch.
  a.border_pixel = 0;
  a.colormap = s.colormap;
  a.bit_gravity = NorthWestGravity;  // what stays on a resize need not be painted again
  a.event_mask = eventMask;
  // A width or height of 0 is an error in X, so an empty rectangle still makes a 1 x 1 window.
  return XCreateWindow(s.display, s.root, r.left, r.top, unsigned(std::max(1, r.width())),
                       unsigned(std::max(1, r.height())), 0, s.depth, InputOutput, s.visual,
                       CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &a);
}

void SetWindowProperties(X11State& s, Window w, std::string_view title, Atom type) {
  Display* d = s.display;
  const std::string latin1 = ToLatin1(title);
  const std::string utf8(title);
  for (Atom name : {Atom(XA_WM_NAME), Atom(XA_WM_ICON_NAME)})
    XChangeProperty(d, w, name, XA_STRING, 8, PropModeReplace, Bytes(latin1), int(latin1.size()));
  for (Atom name : {s.atoms.netWmName, s.atoms.netWmIconName})
    XChangeProperty(d, w, name, s.atoms.utf8String, 8, PropModeReplace, Bytes(utf8), int(utf8.size()));

  // Arrays rather than literals, because XClassHint takes pointers to writable characters.
  char resName[] = "quenlow";
  char resClass[] = "Quenlow";
  XClassHint classHint{resName, resClass};
  XSetClassHint(d, w, &classHint);

  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMHints(d, w, &wmHints);

  Atom protocols[] = {s.atoms.wmDeleteWindow, s.atoms.netWmPing};
  XSetWMProtocols(d, w, protocols, 2);

  // _NET_WM_PID means something only with the machine it runs on.
  char host[256] = {};
  // The last byte is kept out of the call and stays 0, so a name cut short is still terminated.
  // When the call fails, neither the machine nor the process id is set.
  if (gethostname(host, sizeof host - 1) == 0) {
    const std::string machine(host);
    XChangeProperty(d, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace, Bytes(machine),
                    int(machine.size()));
    // Xlib reads format-32 data as an array of long, even where long has 64 bits, so a plain int
    // would be too short.
    const long pid = long(getpid());
    XChangeProperty(d, w, s.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  }
  XChangeProperty(d, w, s.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  const std::vector<unsigned long> icon = IconData(s.scale);
  XChangeProperty(d, w, s.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
}

void SetMotifHints(X11State& s, Window w, long functions, long decorations) {
  // The first long flags which fields count: 1 for functions, 2 for decorations. The last two,
  // input mode and status, are not flagged and stay 0.
  constexpr long FunctionsAndDecorations = 1L | 2L;
  const long hints[5] = {FunctionsAndDecorations, functions, decorations, 0, 0};
  XChangeProperty(s.display, w, s.atoms.motifWmHints, s.atoms.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

std::string ScreenBusAddress(X11State& s) {
  // With True the atom is looked up but not created; None means that no client has ever named it,
  // so the property cannot exist.
  const Atom property = XInternAtom(s.display, "AT_SPI_BUS", True);
  if (property == None) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string address;
  // The length is in units of 4 bytes, so at most 4096 bytes are read. A missing property also
  // returns Success, with type None, hence the check of type and format.
  if (XGetWindowProperty(s.display, s.root, property, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_STRING && format == 8 && data)
    address.assign(reinterpret_cast<const char*>(data), count);
  // Xlib allocates the data even when the checks above turn it down, so it is freed apart from
  // them.
  if (data) XFree(data);
  return address;
}
