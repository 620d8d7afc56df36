/*
 * Builds, paints and runs one small X window that shows a notice. Show makes a new view and image
 * for each notice but reuses a window that is already open; Paint draws the view at its design
 * size, and X11Image enlarges that picture and keeps it, so an Expose is answered without drawing
 * again. Handle turns clicks back into design pixels to test them against the view's buttons. A
 * nonzero FWindow means the box is open: the GC, view and image exist just as long, so Paint, the
 * hit tests and Close may run only then.
 */
#include "platform/x11/X11NoticeBox.h"

#include <algorithm>

#include "gfx/ScaleRule.h"
#include "platform/linux/boxes/ErrorBoxView.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11State.h"

namespace {

// Motion is reported only while the left button is held, which is all the pressed look needs.
// StructureNotifyMask brings the DestroyNotify that Handle passes on to Close.
constexpr long NoticeBoxEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;
constexpr int ScreenMargin = 16;

// What a screen reader reads: the text, its lines run together.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

X11NoticeBox::X11NoticeBox(X11State& s) : S(s) {}

// The display must still be open here. OnChange is not called, unlike in Close.
X11NoticeBox::~X11NoticeBox() {
  if (!FWindow) return;
  XFreeGC(S.display, FGc);
  XDestroyWindow(S.display, FWindow);
}

void X11NoticeBox::Show(const TNotice& notice) {
  const int n = NearestWholeScale(S.scale);  // the box is drawn in blocks
  FKey = notice.key;
  FNotice = notice;
  FText = OneLine(notice.text);
  std::vector<std::string> captions;
  // Captions keep the order of the notice's actions, so the index OtherAt finds among the view's
  // buttons also picks the action in FNotice.
  for (const auto& action : notice.actions) captions.push_back(action.second);
  FView = std::make_unique<ErrorBoxView>(notice.title, notice.text, ErrorBoxView::Icon::Warning, std::move(captions));
  // A press begun on the previous notice is forgotten, as its buttons are gone.
  FTrackingOther = -1;
  FImage = std::make_unique<X11Image>(S.display, S.visual, S.depth, S.allowShm, n, S.allowRender);
  FTracking = false;
  const int width = FView->Width() * n, height = FView->Height() * n;
  // On a screen 1920 wide, a box of 600 with n = 2 lands at 1920 - 600 - 32 = 1288, and 32 down. A
  // box wider than the screen starts at 0.
  const Rect place = Rect::FromSize(std::max(0, DisplayWidth(S.display, S.screen) - width - ScreenMargin * n),
                                    ScreenMargin * n, width, height);
  const bool made = !FWindow;
  if (made) {
    FWindow = CreateTopLevel(S, place, NoticeBoxEvents);
    FGc = XCreateGC(S.display, FWindow, 0, nullptr);
  } else {
    // An open box is not asked to move; only its size follows the new text.
    XResizeWindow(S.display, FWindow, unsigned(width), unsigned(height));
  }
  SetWindowProperties(S, FWindow, notice.title, S.atoms.netWmWindowTypeNotification);
  // It is there to be read, not typed into: the window manager gives it no focus, not even when
  // it first shows (a user time of 0).
  XWMHints hints{};
  // SetWindowProperties has just written WM_HINTS with input True, and this replaces them, so it
  // must come after.
  hints.flags = InputHint | StateHint;
  hints.input = False;
  hints.initial_state = NormalState;
  XSetWMHints(S.display, FWindow, &hints);
  const long userTime = 0;
  XChangeProperty(S.display, FWindow, S.atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&userTime), 1);
  XSizeHints size{};
  size.flags = PPosition | PSize | PMinSize | PMaxSize;
  size.x = place.left;
  size.y = place.top;
  // Equal minimum and maximum sizes tell the window manager that the box cannot be resized.
  size.width = size.min_width = size.max_width = width;
  size.height = size.min_height = size.max_height = height;
  XSetWMNormalHints(S.display, FWindow, &size);
  SetMotifHints(S, FWindow, mwm::FuncMove | mwm::FuncClose, mwm::DecorBorder | mwm::DecorTitle | mwm::DecorMenu);
  // Mapped only once its properties are set, since a window manager reads them when it takes the
  // window on.
  if (made) XMapWindow(S.display, FWindow);
  Paint();
  if (OnChange) OnChange(FText);
}

void X11NoticeBox::Withdraw(std::string_view key) {
  // A notice that another key's notice has replaced no longer matches, so its late withdrawal
  // leaves the newer one up.
  if (FWindow && key == FKey) Close();
}

void X11NoticeBox::Paint() {
  Surface surface(FView->Width(), FView->Height());
  FView->Paint(surface);
  FImage->Update(surface, surface.bounds());
  FImage->Put(FWindow, FGc, surface.bounds());
}

// The box is drawn in blocks of the whole scale nearest the window's.
int X11NoticeBox::BlockScale() const { return NearestWholeScale(S.scale) * kScaleUnit; }

bool X11NoticeBox::OnOk(int x, int y) const {
  return FView->OkButton().contains(ToDesign(x, BlockScale()), ToDesign(y, BlockScale()));
}

int X11NoticeBox::OtherAt(int x, int y) const {
  const std::vector<Rect>& others = FView->OtherButtons();
  for (std::size_t i = 0; i < others.size(); ++i)
    if (others[i].contains(ToDesign(x, BlockScale()), ToDesign(y, BlockScale()))) return int(i);
  return -1;
}

// With destroyed set, the server has already removed the window and destroying it again would be
// an error; the GC is a resource of its own and is freed either way.
void X11NoticeBox::Close(bool destroyed) {
  XFreeGC(S.display, FGc);
  if (!destroyed) {
    XDestroyWindow(S.display, FWindow);
    XFlush(S.display);
  }
  FWindow = 0;
  FGc = nullptr;
  FKey.clear();
  FText.clear();
  FView.reset();
  FImage.reset();
  // Called last, so the listener already finds Id() at 0 and Text() empty.
  if (OnChange) OnChange(std::nullopt);
}

bool X11NoticeBox::Handle(const XEvent& e) {
  // A keyboard mapping change concerns the whole program, so it is left to the caller.
  if (!FWindow || e.xany.window != FWindow || e.type == MappingNotify) return false;
  switch (e.type) {
    case ExposeEvent: {
      const XExposeEvent& x = e.xexpose;
      FImage->Put(FWindow, FGc, ToDesign(Rect::FromSize(x.x, x.y, x.width, x.height), BlockScale()));
      break;
    }
    case ButtonPress:
      if (e.xbutton.button == Button1 && OnOk(e.xbutton.x, e.xbutton.y)) {
        FTracking = FView->Pressed = true;
        Paint();
      } else if (e.xbutton.button == Button1 && (FTrackingOther = OtherAt(e.xbutton.x, e.xbutton.y)) >= 0) {
        FView->PressedOther = FTrackingOther;
        Paint();
      }
      break;
    case MotionNotify:
      // The button looks pressed only while the pointer is over it. Dragging off OK makes OnOk
      // false against Pressed true, which flips the look once; further motion outside repaints
      // nothing.
      if (FTracking && FView->Pressed != OnOk(e.xmotion.x, e.xmotion.y)) {
        FView->Pressed = !FView->Pressed;
        Paint();
      } else if (FTrackingOther >= 0) {
        const int pressed = OtherAt(e.xmotion.x, e.xmotion.y) == FTrackingOther ? FTrackingOther : -1;
        if (pressed != FView->PressedOther) {
          FView->PressedOther = pressed;
          Paint();
        }
      }
      break;
    case ButtonRelease:
      if (FTrackingOther >= 0 && e.xbutton.button == Button1) {
        // A click counts only when the release is over the button that was pressed; elsewhere it
        // gives -1 and no action runs.
        const int clicked = OtherAt(e.xbutton.x, e.xbutton.y) == FTrackingOther ? FTrackingOther : -1;
        FTrackingOther = FView->PressedOther = -1;
        Paint();
        // Last: what the action does may show another notice in this box.
        if (clicked >= 0 && OnAction) OnAction(FNotice, FNotice.actions[std::size_t(clicked)].first);
        break;
      }
      if (FTracking && e.xbutton.button == Button1) {
        FTracking = false;
        if (OnOk(e.xbutton.x, e.xbutton.y)) {
          Close();
        } else if (FView->Pressed) {
          FView->Pressed = false;
          Paint();
        }
      }
      break;
    case DestroyNotify: Close(true); break;
    case ClientMessage:
      if (e.xclient.message_type == S.atoms.wmProtocols && e.xclient.format == 32 &&
          Atom(e.xclient.data.l[0]) == S.atoms.wmDeleteWindow)
        Close();
      break;
    default: break;
  }
  return true;
}
