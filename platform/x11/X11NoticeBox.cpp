#include "platform/x11/X11NoticeBox.h"

#include <algorithm>

#include "gfx/ScaleRule.h"
#include "platform/linux/boxes/ErrorBoxView.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11State.h"

namespace {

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

X11NoticeBox::~X11NoticeBox() {
  if (!FWindow) return;
  XFreeGC(S.display, FGc);
  XDestroyWindow(S.display, FWindow);
}

void X11NoticeBox::Show(const TNotice& notice) {
  const int n = NearestWholeScale(S.scale);  // the box is drawn in blocks
  FKey = notice.key;
  FText = OneLine(notice.text);
  FView = std::make_unique<ErrorBoxView>(notice.title, notice.text, ErrorBoxView::Icon::Warning);
  FImage = std::make_unique<X11Image>(S.display, S.visual, S.depth, S.allowShm, n, S.allowRender);
  FTracking = false;
  const int width = FView->Width() * n, height = FView->Height() * n;
  const Rect place = Rect::FromSize(std::max(0, DisplayWidth(S.display, S.screen) - width - ScreenMargin * n),
                                    ScreenMargin * n, width, height);
  const bool made = !FWindow;
  if (made) {
    FWindow = CreateTopLevel(S, place, NoticeBoxEvents);
    FGc = XCreateGC(S.display, FWindow, 0, nullptr);
  } else {
    XResizeWindow(S.display, FWindow, unsigned(width), unsigned(height));
  }
  SetWindowProperties(S, FWindow, notice.title, S.atoms.netWmWindowTypeNotification);
  // It is there to be read, not typed into: the window manager gives it no focus, not even when
  // it first shows (a user time of 0).
  XWMHints hints{};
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
  size.width = size.min_width = size.max_width = width;
  size.height = size.min_height = size.max_height = height;
  XSetWMNormalHints(S.display, FWindow, &size);
  SetMotifHints(S, FWindow, mwm::FuncMove | mwm::FuncClose, mwm::DecorBorder | mwm::DecorTitle | mwm::DecorMenu);
  if (made) XMapWindow(S.display, FWindow);
  Paint();
  if (OnChange) OnChange(FText);
}

void X11NoticeBox::Withdraw(std::string_view key) {
  if (FWindow && key == FKey) Close();
}

void X11NoticeBox::Paint() {
  Surface surface(FView->Width(), FView->Height());
  FView->Paint(surface);
  FImage->Update(surface, surface.bounds());
  FImage->Put(FWindow, FGc, surface.bounds());
}

bool X11NoticeBox::OnOk(int x, int y) const {
  return FView->OkButton().contains(ToDesign(x, NearestWholeScale(S.scale) * kScaleUnit), ToDesign(y, NearestWholeScale(S.scale) * kScaleUnit));
}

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
  if (OnChange) OnChange(std::nullopt);
}

bool X11NoticeBox::Handle(const XEvent& e) {
  if (!FWindow || e.xany.window != FWindow || e.type == MappingNotify) return false;
  switch (e.type) {
    case ExposeEvent: {
      const XExposeEvent& x = e.xexpose;
      FImage->Put(FWindow, FGc, ToDesign(Rect::FromSize(x.x, x.y, x.width, x.height), NearestWholeScale(S.scale) * kScaleUnit));
      break;
    }
    case ButtonPress:
      if (e.xbutton.button == Button1 && OnOk(e.xbutton.x, e.xbutton.y)) {
        FTracking = FView->Pressed = true;
        Paint();
      }
      break;
    case MotionNotify:
      if (FTracking && FView->Pressed != OnOk(e.xmotion.x, e.xmotion.y)) {
        FView->Pressed = !FView->Pressed;
        Paint();
      }
      break;
    case ButtonRelease:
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
