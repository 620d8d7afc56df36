#include "platform/x11/X11Backend.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "gfx/Utf8.h"
#include "platform/DisplayScale.h"
#include "platform/WaitDeadline.h"
#include "platform/linux/KeySyms.h"
#include "platform/linux/PollWait.h"
#include "platform/linux/desktop/DesktopServices.h"
#include "platform/x11/X11ErrorBox.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11NoticeBox.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11State.h"

namespace {

constexpr long MainEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | PropertyChangeMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask;
constexpr int MaxClientHeight = 32767;

void WaitReadable(Display* d, int timeoutMs, const std::vector<PollSource*>& others = {}) {
  PollWait(ConnectionNumber(d), timeoutMs, others);
}

bool ChooseVisual(X11State& s) {
  Display* d = s.display;
  s.screen = DefaultScreen(d);
  s.root = RootWindow(d, s.screen);
  Visual* v = DefaultVisual(d, s.screen);
  const int depth = DefaultDepth(d, s.screen);
  if (v->c_class == TrueColor && depth >= 24) {
    s.visual = v;
    s.depth = depth;
    s.colormap = DefaultColormap(d, s.screen);
    return true;
  }
  for (int wanted : {24, 32}) {
    XVisualInfo info;
    if (XMatchVisualInfo(d, s.screen, wanted, TrueColor, &info)) {
      s.visual = info.visual;
      s.depth = wanted;
      s.colormap = XCreateColormap(d, s.root, s.visual, AllocNone);
      s.ownColormap = true;
      return true;
    }
  }
  return false;
}

void InternAtoms(X11State& s) {
  struct Name {
    const char* name;
    Atom X11Atoms::*field;
  };
  static constexpr Name names[] = {
      {"WM_PROTOCOLS", &X11Atoms::wmProtocols},
      {"WM_DELETE_WINDOW", &X11Atoms::wmDeleteWindow},
      {"WM_TAKE_FOCUS", &X11Atoms::wmTakeFocus},
      {"_NET_WM_PING", &X11Atoms::netWmPing},
      {"_NET_WM_NAME", &X11Atoms::netWmName},
      {"_NET_WM_ICON_NAME", &X11Atoms::netWmIconName},
      {"UTF8_STRING", &X11Atoms::utf8String},
      {"_NET_WM_ICON", &X11Atoms::netWmIcon},
      {"_NET_WM_PID", &X11Atoms::netWmPid},
      {"_NET_WM_WINDOW_TYPE", &X11Atoms::netWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &X11Atoms::netWmWindowTypeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &X11Atoms::netWmWindowTypeDialog},
      {"_NET_WM_WINDOW_TYPE_NOTIFICATION", &X11Atoms::netWmWindowTypeNotification},
      {"_NET_WM_USER_TIME", &X11Atoms::netWmUserTime},
      {"_NET_WM_STATE", &X11Atoms::netWmState},
      {"_NET_WM_STATE_MODAL", &X11Atoms::netWmStateModal},
      {"_NET_FRAME_EXTENTS", &X11Atoms::netFrameExtents},
      {"_MOTIF_WM_HINTS", &X11Atoms::motifWmHints},
  };
  constexpr int count = int(std::size(names));
  char* list[count];
  Atom atoms[count];
  for (int i = 0; i < count; ++i) list[i] = const_cast<char*>(names[i].name);
  XInternAtoms(s.display, list, count, False, atoms);
  for (int i = 0; i < count; ++i) s.atoms.*names[i].field = atoms[i];
}

// Sizes in the window's pixels. The place is the program's wish, not the user's choice, so that a
// window manager may put a second instance elsewhere. At a whole scale heights go in whole blocks.
void SetSizeHints(X11State& s, int left, int top, int width, int height) {
  XSizeHints hints{};
  hints.flags = PPosition | PSize | PMinSize | PMaxSize | PResizeInc | PWinGravity;
  hints.x = left;
  hints.y = top;
  hints.width = width;
  hints.height = height;
  hints.min_width = hints.max_width = width;
  hints.min_height = Blocks(s.scale);
  hints.max_height = MaxClientHeight;
  hints.width_inc = hints.height_inc = Blocks(s.scale);
  hints.win_gravity = NorthWestGravity;  // (x, y) is where the frame's top-left goes
  XSetWMNormalHints(s.display, s.window, &hints);
  s.hintedWidth = width;
}

// A client size of the program's in the window's pixels: at least one pixel of the program's, at
// most the largest size X allows, in whole blocks.
int WindowPixels(const X11State& s, int size) {
  const int block = Blocks(s.scale);
  return std::min(ToDevice(std::max(1, size), s.scale), MaxClientHeight / block * block);
}

void ReadFrameExtents(X11State& s) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  s.frameOffset = {};
  if (XGetWindowProperty(s.display, s.window, s.atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    s.frameOffset = {int(extents[0]), int(extents[2])};
  }
  if (data) XFree(data);
}

void TrackOrigin(X11State& s, const XConfigureEvent& c) {
  // A synthetic event (from the window manager) and an unframed window's event carry screen
  // coordinates; a framed window's own event is relative to the frame.
  if (c.send_event || !s.reparented) {
    s.clientOrigin = {c.x, c.y};
    return;
  }
  int x = 0, y = 0;
  Window child = 0;
  if (XTranslateCoordinates(s.display, s.window, s.root, 0, 0, &x, &y, &child)) s.clientOrigin = {x, y};
}

Bool IsMapOf(Display*, XEvent* e, XPointer window) {
  return e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(window);
}

// What the key types, as UTF-8: XLookupString gives Latin-1, and nothing for the keysyms that
// name a Unicode character directly.
std::string TypedText(XKeyEvent& k, KeySym& sym) {
  char latin1[16];
  const int length = XLookupString(&k, latin1, int(sizeof latin1), &sym, nullptr);
  std::string text;
  for (int i = 0; i < length; ++i) AppendUtf8(text, static_cast<unsigned char>(latin1[i]));
  if (text.empty() && sym >= 0x1000100 && sym <= 0x110FFFF) AppendUtf8(text, char32_t(sym - 0x1000000));
  return text;
}

// Without detectable auto-repeat, a held key sends a release and a press with the same time.
bool IsRepeatRelease(X11State& s, const XKeyEvent& k) {
  if (XEventsQueued(s.display, QueuedAfterReading) == 0) return false;
  XEvent next;
  XPeekEvent(s.display, &next);
  return next.type == KeyPress && next.xkey.window == k.window && next.xkey.keycode == k.keycode &&
         next.xkey.time == k.time;
}

}  // namespace

std::optional<WindowEvent> TranslateEvent(X11State& s, XEvent& e) {
  // Keys read through the keyboard map as it is now (a tool may have just remapped one).
  if (e.type == MappingNotify) {
    XRefreshKeyboardMapping(&e.xmapping);
    return std::nullopt;
  }
  if (e.xany.window != s.window) return std::nullopt;
  const int n = s.scale;
  WindowEvent out;
  switch (e.type) {
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = e.xbutton;
      out.x = ToDesign(b.x, n);
      out.y = ToDesign(b.y, n);
      if (b.button == Button4 || b.button == Button5) {
        if (e.type == ButtonRelease) return std::nullopt;  // a notch is a press and a release
        out.kind = WindowEvent::Kind::Wheel;
        out.wheelDelta = b.button == Button4 ? 1 : -1;
        return out;
      }
      static constexpr TMouseButton buttons[] = {TMouseButton::mbLeft, TMouseButton::mbMiddle,
                                                 TMouseButton::mbRight};
      if (b.button < Button1 || b.button > Button3) return std::nullopt;
      out.kind = e.type == ButtonPress ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
      out.button = buttons[b.button - Button1];
      return out;
    }
    case MotionNotify: {
      // Only the last of a run of motions matters.
      XEvent next;
      while (XEventsQueued(s.display, QueuedAfterReading) > 0) {
        XPeekEvent(s.display, &next);
        if (next.type != MotionNotify || next.xmotion.window != s.window) break;
        XNextEvent(s.display, &e);
      }
      out.kind = WindowEvent::Kind::MouseMove;
      out.x = ToDesign(e.xmotion.x, n);
      out.y = ToDesign(e.xmotion.y, n);
      const unsigned state = e.xmotion.state;
      out.buttons = (state & Button1Mask ? ButtonBit(TMouseButton::mbLeft) : 0) |
                    (state & Button2Mask ? ButtonBit(TMouseButton::mbMiddle) : 0) |
                    (state & Button3Mask ? ButtonBit(TMouseButton::mbRight) : 0);
      return out;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent& k = e.xkey;
      const unsigned code = k.keycode & 0xFF;
      if (e.type == KeyRelease && IsRepeatRelease(s, k)) return std::nullopt;
      KeySym sym = NoSymbol;
      out.text = TypedText(k, sym);
      out.kind = e.type == KeyPress ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
      out.key = KeyOfKeysym(std::uint32_t(sym));
      out.sysKey = unsigned(sym);
      // Xlib makes up a new string, never freed, for each name of a Unicode keysym ("U00E9");
      // those keys type their character, which is what goes on with them.
      if (const char* name = sym < 0x1000000 ? XKeysymToString(sym) : nullptr) out.sysName = name;
      out.sysCode = k.keycode;
      out.modifiers = k.state;
      out.repeat = e.type == KeyPress && s.keysDown[code];
      s.keysDown[code] = e.type == KeyPress;
      return out;
    }
    case FocusInEvent:
    case FocusOutEvent:
      // A grab (a window manager's key binding, say) moves the keyboard only for a moment.
      if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior)
        return std::nullopt;
      if (e.type == FocusOutEvent) s.keysDown.reset();
      out.kind = e.type == FocusInEvent ? WindowEvent::Kind::FocusIn : WindowEvent::Kind::FocusOut;
      return out;
    case ConfigureNotify: {
      const XConfigureEvent& c = e.xconfigure;
      TrackOrigin(s, c);
      if (c.width == s.width && c.height == s.height) return std::nullopt;
      s.width = c.width;
      s.height = c.height;
      out.kind = WindowEvent::Kind::Resize;
      out.width = SizeToDesign(c.width, n);
      out.height = SizeToDesign(c.height, n);
      return out;
    }
    case MapNotify:
    case UnmapNotify:
      s.mapped = e.type == MapNotify;
      return std::nullopt;
    case ReparentNotify:
      s.reparented = e.xreparent.parent != s.root;
      return std::nullopt;
    case PropertyNotify:
      if (e.xproperty.atom == s.atoms.netFrameExtents) ReadFrameExtents(s);
      return std::nullopt;
    case ExposeEvent: {
      const XExposeEvent& x = e.xexpose;
      s.exposed = s.exposed.united(Rect::FromSize(x.x, x.y, x.width, x.height));
      if (x.count > 0) return std::nullopt;  // more of the same series follow
      out.kind = WindowEvent::Kind::Expose;
      out.area = ToDesign(s.exposed, n);  // the design pixels; the form shows their E() again
      s.exposed = {};
      return out;
    }
    case ClientMessage: {
      const XClientMessageEvent& m = e.xclient;
      if (m.message_type != s.atoms.wmProtocols || m.format != 32 ||
          Atom(m.data.l[0]) != s.atoms.wmDeleteWindow)
        return std::nullopt;
      out.kind = WindowEvent::Kind::Close;
      return out;
    }
    default:
      return std::nullopt;
  }
}

bool AnswerPing(X11State& s, const XEvent& e) {
  if (e.type != ClientMessage || e.xclient.message_type != s.atoms.wmProtocols ||
      Atom(e.xclient.data.l[0]) != s.atoms.netWmPing)
    return false;
  XEvent reply = e;
  reply.xclient.window = s.root;
  XSendEvent(s.display, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  XFlush(s.display);
  return true;
}

bool AnswerTakeFocus(X11State& s, const XEvent& e) {
  if (e.type != ClientMessage || e.xclient.window != s.window || e.xclient.message_type != s.atoms.wmProtocols ||
      Atom(e.xclient.data.l[0]) != s.atoms.wmTakeFocus)
    return false;
  X11ErrorTrap trap(s.display);  // the window may be unmapped by the time the request arrives
  XSetInputFocus(s.display, s.window, RevertToParent, Time(e.xclient.data.l[1]));
  return true;
}

bool WaitForMap(Display* display, Window window, int timeoutMs) {
  const WaitDeadline deadline(timeoutMs);
  XEvent e;
  while (!XCheckIfEvent(display, &e, IsMapOf, reinterpret_cast<XPointer>(&window))) {
    const int left = deadline.MillisecondsLeft();
    if (left == 0) return false;
    WaitReadable(display, left);
  }
  return true;
}

X11Backend::X11Backend() : X11Backend(Options{}) {}

X11Backend::X11Backend(Options options) : S(std::make_unique<X11State>()) {
  assert(options.scale == 0 || (options.scale >= kMinScale120 && options.scale <= kMaxScale120));
  S->displayName = std::move(options.display);
  S->allowShm = options.sharedMemory;
  S->allowRender = options.serverScales;
  S->scale = options.scale;
  S->desktop = std::make_unique<DesktopServices>([this](const TNotice& n) { ShowNoticeBox(n); });
}

X11Backend::~X11Backend() {
  S->desktop.reset();
  S->noticeBox.reset();
  if (!S->display) return;
  S->image.reset();
  if (S->gc) XFreeGC(S->display, S->gc);
  if (S->window) XDestroyWindow(S->display, S->window);
  if (S->ownColormap) XFreeColormap(S->display, S->colormap);
  XCloseDisplay(S->display);
}

bool X11Backend::Connect() {
  if (S->display) return true;
  S->error.clear();
  std::string name = S->displayName;
  if (name.empty()) {
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env) {
      S->error = "cannot open display: DISPLAY is not set";
      return false;
    }
    name = env;
  }
  S->display = XOpenDisplay(name.c_str());
  if (!S->display) {
    S->error = "cannot open display " + name;
    return false;
  }
  if (!ChooseVisual(*S)) {
    S->error = "display " + name + " has no TrueColor visual of depth 24 or 32";
    XCloseDisplay(S->display);
    S->display = nullptr;
    return false;
  }
  InternAtoms(*S);
  // A held key then repeats its press alone, without a release before each.
  XkbSetDetectableAutoRepeat(S->display, True, nullptr);
  if (S->scale == 0) {
    const char* resources = XResourceManagerString(S->display);  // as the root window held it at connection
    S->scale = ChooseScale(std::getenv("QUENLOW_SCALE"), resources ? resources : "", std::getenv("GDK_SCALE"));
  }
  return true;
}

bool X11Backend::Create(int left, int top, int clientWidth, int clientHeight, std::string_view title) {
  assert(!S->window && "the main window is made once");
  if (!Connect()) return false;

  clientWidth = WindowPixels(*S, clientWidth);
  clientHeight = WindowPixels(*S, clientHeight);
  S->window = CreateTopLevel(*S, Rect::FromSize(left, top, clientWidth, clientHeight), MainEvents);
  S->width = clientWidth;
  S->height = clientHeight;
  S->clientOrigin = {left, top};
  SetWindowProperties(*S, S->window, title, S->atoms.netWmWindowTypeNormal);
  Atom protocols[] = {S->atoms.wmDeleteWindow, S->atoms.netWmPing, S->atoms.wmTakeFocus};
  XSetWMProtocols(S->display, S->window, protocols, 3);
  SetSizeHints(*S, left, top, clientWidth, clientHeight);
  SetMotifHints(*S, S->window, mwm::FuncResize | mwm::FuncMove | mwm::FuncMinimize | mwm::FuncClose,
                mwm::DecorBorder | mwm::DecorResizeH | mwm::DecorTitle | mwm::DecorMenu | mwm::DecorMinimize);
  XGCValues values{};
  values.graphics_exposures = False;
  S->gc = XCreateGC(S->display, S->window, GCGraphicsExposures, &values);
  XFlush(S->display);
  return true;
}

void X11Backend::Show() {
  if (!S->window || S->mapped) return;  // a mapped window would never report a map again
  XMapWindow(S->display, S->window);
  XFlush(S->display);
  // The picture's image is made while the window manager maps the window, so that its round trips
  // to the server (the shared-memory queries and attach) overlap that wait.
  if (!S->image) {
    S->image = std::make_unique<X11Image>(S->display, S->visual, S->depth, S->allowShm, Blocks(S->scale), S->allowRender);
    S->image->Prepare(S->width / Blocks(S->scale), S->height / Blocks(S->scale));
  }
  // A window manager may take a moment; past that, showing goes on without waiting.
  S->mapped = WaitForMap(S->display, S->window, 5000);
}

void X11Backend::SetClientSize(int clientWidth, int clientHeight) {
  if (!S->window) return;
  clientWidth = WindowPixels(*S, clientWidth);
  clientHeight = WindowPixels(*S, clientHeight);
  // The hints go first: a window manager holds the window to the width they pin.
  if (clientWidth != S->hintedWidth)
    SetSizeHints(*S, S->clientOrigin.x, S->clientOrigin.y, clientWidth, clientHeight);
  XResizeWindow(S->display, S->window, unsigned(clientWidth), unsigned(clientHeight));
  XFlush(S->display);
}

void X11Backend::Present(const Surface& client, const Rect& dirty) {
  if (!S->window) return;
  if (!S->image)
    S->image = std::make_unique<X11Image>(S->display, S->visual, S->depth, S->allowShm, Blocks(S->scale), S->allowRender);
  S->image->Update(client, dirty);
  S->image->Put(S->window, S->gc, dirty.intersected(client.bounds()));
}

std::optional<WindowEvent> X11Backend::WaitEvent(int timeoutMs) {
  if (!S->deferred.empty()) {
    const WindowEvent e = S->deferred.front();
    S->deferred.pop_front();
    return e;
  }
  if (!S->display) return std::nullopt;
  const WaitDeadline deadline(timeoutMs);
  for (;;) {
    while (XPending(S->display) > 0) {
      XEvent e;
      XNextEvent(S->display, &e);
      if (AnswerPing(*S, e) || AnswerTakeFocus(*S, e) || (S->noticeBox && S->noticeBox->Handle(e))) continue;
      auto event = TranslateEvent(*S, e);
      if (event && !S->desktop->Filter(*event)) return event;
    }
    // The session bus is looked for once the first frame went out with XPending's flush.
    if (S->image) S->desktop->StartAfterFirstFrame();
    if (!S->deferred.empty()) {  // keys the screen reader let through
      const WindowEvent e = S->deferred.front();
      S->deferred.pop_front();
      return e;
    }
    const int left = deadline.MillisecondsLeft();
    if (left == 0) return std::nullopt;
    WaitReadable(S->display, left, S->desktop->Sources());
  }
}

void X11Backend::ShowError(std::string_view title, std::string_view message) {
  if (!S->display) {  // nowhere to show it
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(message.size()),
                 message.data());
    return;
  }
  ShowX11ErrorBox(*S, title, message);
}

void X11Backend::SetAccessibleRoot(TForm* form) {
  S->desktop->SetAccessibleRoot(form, AtspiBridge::Host{
                                          [this] { return ScreenBusAddress(*S); },
                                          [this] { return AtspiScreen{S->clientOrigin, S->scale}; },
                                          [this](const WindowEvent& key) { S->deferred.push_back(key); },
                                      });
}

void X11Backend::Notify(const TNotice& notice) { S->desktop->Notify(notice); }

void X11Backend::Withdraw(std::string_view key) {
  S->desktop->Withdraw(key);
  if (S->noticeBox) S->noticeBox->Withdraw(key);
}

void X11Backend::ShowNoticeBox(const TNotice& notice) {
  if (!Connect()) {  // nowhere to show it
    std::fprintf(stderr, "%s: %s\n", notice.title.c_str(), notice.text.c_str());
    return;
  }
  if (!S->noticeBox) {
    S->noticeBox = std::make_unique<X11NoticeBox>(*S);
    S->noticeBox->OnAction = [this](const TNotice& n, const std::string& action) { S->desktop->Act(n, action); };
    S->noticeBox->OnChange = [this](const std::optional<std::string>& text) {
      S->desktop->SetAlert(text);
    };
  }
  S->noticeBox->Show(notice);
}

unsigned long X11Backend::NoticeBoxId() const { return S->noticeBox ? S->noticeBox->Id() : 0; }

const std::string& X11Backend::Error() const { return S->error; }

Point X11Backend::Position() const {
  return {S->clientOrigin.x - S->frameOffset.x, S->clientOrigin.y - S->frameOffset.y};
}

unsigned long X11Backend::WindowId() const { return S->window; }

bool X11Backend::SharedMemory() const { return S->image && S->image->shared(); }
bool X11Backend::ServerScales() const { return S->image && S->image->serverScales(); }

int X11Backend::Scale() const { return S->scale; }

int X11Backend::DrawScale() const { return ::DrawScale(S->scale); }
