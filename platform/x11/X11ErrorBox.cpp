/*
 * Shows a modal error box in its own X window and runs a private event loop until it is dismissed.
 * The box has its own surface and image but shares the display, visual and atoms in X11State with
 * the main window. Events for other windows go through TranslateEvent, which keeps the main
 * window's state current; those the program must still see are queued in deferred for WaitEvent.
 */
#include "platform/x11/X11ErrorBox.h"

#include <algorithm>

#include "gfx/ScaleRule.h"
#include "platform/x11/ErrorBoxView.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Properties.h"

namespace {

// Motion is asked for only while the left button is held, which is all that tracking a press on OK
// needs.
constexpr long ErrorBoxEvents = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                           Button1MotionMask | StructureNotifyMask;

// Centred over the main window's client area (or the screen), kept on the screen.
Rect Placement(X11State& s, int width, int height) {
  const int screenWidth = DisplayWidth(s.display, s.screen);
  const int screenHeight = DisplayHeight(s.display, s.screen);
  Rect over{0, 0, screenWidth, screenHeight};
  int x = 0, y = 0;
  Window child = 0;
  if (s.window && XTranslateCoordinates(s.display, s.window, s.root, 0, 0, &x, &y, &child))
    over = Rect::FromSize(x, y, s.width, s.height);
  // On a 1920-pixel screen, a 400-pixel box over a client at 1800 and 600 wide would start at
  // 1900; the clamp moves it to 1520. The inner max keeps the upper bound from going negative when
  // the box is larger than the screen, which then puts it at 0.
  const int left = std::clamp(over.left + (over.width() - width) / 2, 0, std::max(0, screenWidth - width));
  const int top = std::clamp(over.top + (over.height() - height) / 2, 0, std::max(0, screenHeight - height));
  return Rect::FromSize(left, top, width, height);
}

void SetBoxHints(X11State& s, Window box, const Rect& r) {
  XSizeHints hints{};
  hints.flags = PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
  hints.x = r.left;
  hints.y = r.top;
  hints.width = hints.min_width = hints.max_width = r.width();
  hints.height = hints.min_height = hints.max_height = r.height();
  hints.win_gravity = CenterGravity;  // the framed box stays centred where the client was placed
  XSetWMNormalHints(s.display, box, &hints);
  if (s.window) XSetTransientForHint(s.display, box, s.window);
  // The state is written straight to the property because the box is not mapped yet; a window
  // manager reads it at mapping and expects client messages for later changes.
  XChangeProperty(s.display, box, s.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&s.atoms.netWmStateModal), 1);
  SetMotifHints(s, box, mwm::FuncMove | mwm::FuncClose, mwm::DecorBorder | mwm::DecorTitle | mwm::DecorMenu);
}

bool IsDeleteRequest(const X11State& s, const XEvent& e) {
  return e.type == ClientMessage && e.xclient.message_type == s.atoms.wmProtocols && e.xclient.format == 32 &&
         Atom(e.xclient.data.l[0]) == s.atoms.wmDeleteWindow;
}

// The main window's events while the box is up.
void HandleMainEvent(X11State& s, XEvent& e) {
  // Called even for events dropped below, because it also records size, origin, mapping and held
  // keys in X11State.
  const std::optional<WindowEvent> event = TranslateEvent(s, e);
  if (!event) return;
  switch (event->kind) {
    case WindowEvent::Kind::Expose:
      // The form cannot repaint while this loop runs, so the exposed part comes from the last
      // picture kept in the image.
      if (s.image) s.image->Put(s.window, s.gc, event->area);
      break;
    case WindowEvent::Kind::Resize:
    case WindowEvent::Kind::Close:
    case WindowEvent::Kind::FocusIn:
    case WindowEvent::Kind::FocusOut:
      // The program handles these after the box closes: WaitEvent empties this queue before it
      // reads from the server.
      s.deferred.push_back(*event);
      break;
    default:  // the mouse and the keys belong to the box
      break;
  }
}

}  // namespace

// Blocks the caller until the box is dismissed or destroyed. It needs an open display, but not a
// main window.
void ShowX11ErrorBox(X11State& s, std::string_view title, std::string_view message) {
  Display* d = s.display;
  const int n = NearestWholeScale(s.scale);  // the box is drawn in blocks
  ErrorBoxView view(title, message);
  Surface surface(view.Width(), view.Height());
  X11Image image(d, s.visual, s.depth, s.allowShm, n, s.allowRender);
  // Pointer positions arrive in window pixels, while the view lays out its button in unscaled
  // ones.
  const auto onOk = [&](int x, int y) { return view.OkButton().contains(ToDesign(x, n * kScaleUnit), ToDesign(y, n * kScaleUnit)); };

  const Rect place = Placement(s, view.Width() * n, view.Height() * n);
  const Window box = CreateTopLevel(s, place, ErrorBoxEvents);
  SetWindowProperties(s, box, title, s.atoms.netWmWindowTypeDialog);
  SetBoxHints(s, box, place);
  GC gc = XCreateGC(d, box, 0, nullptr);

  const auto paint = [&] {
    view.Paint(surface);
    image.Update(surface, surface.bounds());
    image.Put(box, gc, surface.bounds());
  };
  // Painting before the map fills the image, from which the Expose handler below copies.
  paint();
  XMapRaised(d, box);
  // Focusing a window that is not viewable is an X error, so the map is awaited first, for at most
  // five seconds. The trap covers the box being unmapped again before the request arrives.
  if (WaitForMap(d, box, 5000)) {
    // Without a window manager nobody else gives the box the keyboard; with one this only asks.
    X11ErrorTrap trap(d);
    XSetInputFocus(d, box, RevertToPointerRoot, CurrentTime);
  }

  bool tracking = false;  // the left button went down on OK and is still held
  bool destroyed = false;
  bool done = false;
  while (!done) {
    XEvent e;
    XNextEvent(d, &e);
    if (AnswerPing(s, e)) continue;
    if (e.xany.window != box) {
      HandleMainEvent(s, e);
      continue;
    }
    switch (e.type) {
      case ExposeEvent: {
        const XExposeEvent& x = e.xexpose;
        image.Put(box, gc, ToDesign(Rect::FromSize(x.x, x.y, x.width, x.height), n * kScaleUnit));
        break;
      }
      case KeyPress: {
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape;
        break;
      }
      case ButtonPress:
        if (e.xbutton.button == Button1 && onOk(e.xbutton.x, e.xbutton.y)) {
          tracking = true;
          view.Pressed = true;
          paint();
        }
        break;
      case MotionNotify:
        // Repaints only when the pointer crosses the button's edge: dragging off OK releases its
        // look, and dragging back presses it again.
        if (tracking && view.Pressed != onOk(e.xmotion.x, e.xmotion.y)) {
          view.Pressed = !view.Pressed;
          paint();
        }
        break;
      case ButtonRelease:
        if (tracking && e.xbutton.button == Button1) {
          tracking = false;
          // Only a press that both began and ended on OK closes the box; letting go elsewhere
          // leaves it open.
          done = onOk(e.xbutton.x, e.xbutton.y);
          if (!done && view.Pressed) {
            view.Pressed = false;
            paint();
          }
        }
        break;
      case DestroyNotify:
        // Remembers that the window is already gone, so that the cleanup does not destroy its id a
        // second time.
        destroyed = done = true;
        break;
      default:
        // The window manager's close request ends the loop like OK does; other events leave done
        // false.
        done = IsDeleteRequest(s, e);
        break;
    }
  }
  XFreeGC(d, gc);
  if (!destroyed) XDestroyWindow(d, box);
  XFlush(d);
}
