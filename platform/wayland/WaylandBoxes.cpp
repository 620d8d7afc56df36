/*
 * Shows messages in toplevels of their own, either holding the caller until the user answers or
 * staying up beside the main window. One class owns the surface, paints it and says whether an
 * event answered it; the two ways of showing it differ in who feeds it events. The blocking one
 * takes them from s.events itself, while the notice box is handed each event and destroys its
 * window once one answers. The compositor's close goes through the same queue.
 */
#include "platform/wayland/WaylandBoxes.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdint>

#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "platform/WaitDeadline.h"
#include "platform/linux/boxes/ErrorBoxView.h"
#include "platform/wayland/WaylandState.h"

using Kind = WindowEvent::Kind;

// A box as its own toplevel, drawn in blocks at the whole scale nearest the window's, at a fixed
// size. It follows its OK button, the keys that answer it and the compositor's close.
class WaylandBox {
 public:
  WaylandBox(WaylandState& s, std::string_view title, std::string_view message, ErrorBoxView::Icon icon,
             xdg_toplevel* parent)
      : S(s), FView(title, message, icon), FScale(NearestWholeScale(s.scale)), FBuffers(s.shm) {
    static const xdg_surface_listener surfaceListener{Configure};
    // The size the compositor proposes is ignored, as the box keeps the size of its view.
    static const xdg_toplevel_listener toplevelListener{[](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
                                                        Closed, nullptr, nullptr};
    FSurface = wl_compositor_create_surface(s.compositor);
    wl_surface_set_user_data(FSurface, &s);
    FXdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, FSurface);
    xdg_surface_add_listener(FXdgSurface, &surfaceListener, this);
    FToplevel = xdg_surface_get_toplevel(FXdgSurface);
    xdg_toplevel_add_listener(FToplevel, &toplevelListener, this);
    const std::string caption(title);
    xdg_toplevel_set_title(FToplevel, caption.c_str());
    xdg_toplevel_set_app_id(FToplevel, "quenlow");
    if (parent) xdg_toplevel_set_parent(FToplevel, parent);
    // Equal limits tell the compositor that the box cannot be resized.
    xdg_toplevel_set_min_size(FToplevel, FView.Width(), FView.Height());
    xdg_toplevel_set_max_size(FToplevel, FView.Width(), FView.Height());
    if (s.decorations) {
      FDecoration = zxdg_decoration_manager_v1_get_toplevel_decoration(s.decorations, FToplevel);
      zxdg_toplevel_decoration_v1_set_mode(FDecoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // This commit carries no buffer: it asks for the first configure event, and xdg-shell allows a
    // buffer only once that is acknowledged.
    wl_surface_commit(FSurface);
    wl_display_flush(s.display);
  }
  ~WaylandBox() {
    // Each object goes before the one it was made from, as the protocols require.
    if (FDecoration) zxdg_toplevel_decoration_v1_destroy(FDecoration);
    xdg_toplevel_destroy(FToplevel);
    xdg_surface_destroy(FXdgSurface);
    wl_surface_destroy(FSurface);
    wl_display_flush(S.display);
  }
  WaylandBox(const WaylandBox&) = delete;
  WaylandBox& operator=(const WaylandBox&) = delete;

  wl_surface* WlSurface() const { return FSurface; }

  // True once the event answered the box.
  bool Handle(const WindowEvent& e) {
    switch (e.kind) {
      case Kind::Close: return true;
      case Kind::KeyDown:
        return e.sysKey == XKB_KEY_Return || e.sysKey == XKB_KEY_KP_Enter || e.sysKey == XKB_KEY_Escape;
      case Kind::MouseDown:
        if (e.button == TMouseButton::mbLeft && OnOk(e)) {
          FTracking = true;
          Press(true);
        }
        return false;
      case Kind::MouseMove:
        // Dragging off OK raises the button and dragging back presses it again, while FTracking
        // stays set.
        if (FTracking) Press(OnOk(e));
        return false;
      case Kind::MouseUp:
        // A release counts only after a press that began on OK, and answers the box only if it is
        // still over OK.
        if (!FTracking || e.button != TMouseButton::mbLeft) return false;
        FTracking = false;
        if (OnOk(e)) return true;
        Press(false);
        return false;
      default: return false;
    }
  }

 private:
  // Its events come in logical pixels, which are the box's own.
  bool OnOk(const WindowEvent& e) const {
    return FView.OkButton().contains(ToDesign(ToDevice(e.x, S.scale), kScaleUnit), ToDesign(ToDevice(e.y, S.scale), kScaleUnit));
  }
  void Press(bool pressed) {
    // Without this test every mouse move during a press would repaint the box.
    if (FView.Pressed == pressed) return;
    FView.Pressed = pressed;
    Paint();
  }
  void Paint() {
    if (!FConfigured) return;
    Surface surface(FView.Width(), FView.Height());
    FView.Paint(surface);
    const Surface picture = ScaleSurface(surface, FScale);
    wl_buffer* buffer = FBuffers.Next(picture, picture.bounds());
    if (!buffer) return;
    // The compositor divides the buffer's size by this scale: at 2, a 300 x 120 view fills a 600 x
    // 240 buffer and still takes 300 x 120 logical pixels.
    wl_surface_set_buffer_scale(FSurface, FScale);
    wl_surface_attach(FSurface, buffer, 0, 0);
    wl_surface_damage_buffer(FSurface, 0, 0, picture.width(), picture.height());
    wl_surface_commit(FSurface);
    wl_display_flush(S.display);
  }
  static void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* box = static_cast<WaylandBox*>(data);
    // The acknowledgement must come before the commit that Paint makes.
    xdg_surface_ack_configure(surface, serial);
    box->FConfigured = true;
    box->Paint();
  }
  static void Closed(void* data, xdg_toplevel*) {
    auto* box = static_cast<WaylandBox*>(data);
    WindowEvent e;
    // Only queued here, so the box is not destroyed inside its own listener; Handle later takes it
    // as an answer.
    e.kind = Kind::Close;
    box->S.events.push_back({box->FSurface, e});
  }

  WaylandState& S;
  ErrorBoxView FView;
  // Chosen once at construction; a later change of the window's scale leaves an open box as it is.
  int FScale;
  // Destroyed after the destructor's body has run, so the surface is gone before its buffers are.
  WaylandBuffers FBuffers;
  wl_surface* FSurface = nullptr;
  xdg_surface* FXdgSurface = nullptr;
  xdg_toplevel* FToplevel = nullptr;
  zxdg_toplevel_decoration_v1* FDecoration = nullptr;
  bool FConfigured = false;
  bool FTracking = false;  // the left button went down on OK and is still held
};

void ShowWaylandErrorBox(WaylandState& s, std::string_view title, std::string_view message) {
  WaylandBox box(s, title, message, ErrorBoxView::Icon::Error, MainToplevel(s));
  bool done = false;
  while (!done) {
    // When dispatching fails the box goes down unanswered, and the caller goes on as after an
    // answer.
    if (!DispatchWayland(s, -1)) return;
    // Stops at the answer, so events queued behind it stay in s.events for the next reader.
    while (!s.events.empty() && !done) {
      const WaylandEvent e = s.events.front();
      s.events.pop_front();
      if (e.surface == box.WlSurface()) {
        done = box.Handle(e.event);
        continue;
      }
      if (e.surface != s.surface) continue;
      switch (e.event.kind) {
        case Kind::Resize:
        case Kind::Close:
        case Kind::FocusIn:
        case Kind::FocusOut:
          s.deferred.push_back(e.event);
          break;
        default:  // the mouse and the keys belong to the box; the compositor keeps the window shown
          break;
      }
    }
  }
}

WaylandNoticeBox::WaylandNoticeBox(WaylandState& s) : S(s) {}
// Defined here because unique_ptr needs the complete WaylandBox to delete it.
WaylandNoticeBox::~WaylandNoticeBox() = default;

namespace {

// What a screen reader reads: the text, its lines run together.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

void WaylandNoticeBox::Show(const TNotice& notice) {
  FKey = notice.key;
  FText = OneLine(notice.text);
  FBox.reset();  // a toplevel of a new size is a new box
  // The reset above comes first because make_unique would otherwise build the new box while the
  // old one is still up. It has no parent, so it is not tied to the main window.
  FBox = std::make_unique<WaylandBox>(S, notice.title, notice.text, ErrorBoxView::Icon::Warning, nullptr);
  if (OnChange) OnChange(FText);
}

void WaylandNoticeBox::Withdraw(std::string_view key) {
  // The test of FBox matters because FKey is empty while no box is up, and an empty key would
  // match it.
  if (FBox && key == FKey) Close();
}

void WaylandNoticeBox::Handle(const WaylandEvent& e) {
  // The box is destroyed only after its own Handle has returned.
  if (FBox && e.surface == FBox->WlSurface() && FBox->Handle(e.event)) Close();
}

void WaylandNoticeBox::Close() {
  // All state is cleared before OnChange runs, so a callback that asks Up() or Text() already
  // finds the box closed.
  FBox.reset();
  FKey.clear();
  FText.clear();
  if (OnChange) OnChange(std::nullopt);
}
