/*
 * Runs the program's main window on a Wayland compositor. Connect binds the compositor's globals,
 * Create makes the window, and Show waits for the first configure, before which no picture may be
 * attached. The compositor's callbacks record sizes and scales in the shared WaylandState and
 * queue window events there; WaitEvent dispatches them and hands the events out one at a time.
 * Present copies the form's surface into the picture and adds to the damage, which Commit sends
 * when a buffer is free and no frame is pending.
 */
#include "platform/wayland/WaylandBackend.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/ScaleRule.h"
#include "gfx/ScaleSurface.h"
#include "platform/DisplayScale.h"
#include "platform/WaitDeadline.h"
#include "platform/linux/PollWait.h"
#include "platform/linux/desktop/DesktopServices.h"
#include "platform/wayland/WaylandBoxes.h"
#include "platform/wayland/WaylandState.h"

using Kind = WindowEvent::Kind;

namespace {

constexpr int MaxClientHeight = 32767;

void Rescale(WaylandState& s);

void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}
void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
// An output sends its properties one by one and then "done", so the scale is chosen again here and
// not at each change.
void OutputDone(void* data, wl_output*) { Rescale(StateOf(data)); }
void OutputScaleChanged(void* data, wl_output* output, std::int32_t factor) {
  WaylandState& s = StateOf(data);
  for (WaylandOutput& o : s.outputs)
    if (o.output == output) o.scale = std::max(1, factor);
}

void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

// Binds each global at the lower of the version offered and the one this code is written for: a
// compositor offering 6 where 4 is wanted gives 4. A higher version could bring events the
// listeners have no function for.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  // Static because libwayland keeps the pointer to a listener and does not copy it. The two null
  // entries are for events that begin above version 2, the version bound here.
  static const wl_output_listener output{OutputGeometry, OutputMode, OutputDone, OutputScaleChanged, nullptr, nullptr};
  static const xdg_wm_base_listener wmBase{WmBasePing};
  WaylandState& s = StateOf(data);
  const auto bind = [&](const wl_interface& kind, std::uint32_t wanted) {
    return wl_registry_bind(registry, name, &kind, std::min(version, wanted));
  };
  const std::string_view is = interface;
  // Version 4 is the least that has wl_surface_damage_buffer, which Commit uses.
  if (is == wl_compositor_interface.name && version >= 4) {
    s.compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
  } else if (is == wl_shm_interface.name) {
    s.shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
  } else if (is == xdg_wm_base_interface.name) {
    s.wmBase = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 2));
    xdg_wm_base_add_listener(s.wmBase, &wmBase, &s);
  } else if (is == wl_seat_interface.name && !s.seat) {
    s.seat = static_cast<wl_seat*>(bind(wl_seat_interface, 5));
    ListenToSeat(s);
  } else if (is == wl_output_interface.name && version >= 2) {
    auto* o = static_cast<wl_output*>(bind(wl_output_interface, 2));
    s.outputs.push_back({o, name});
    wl_output_add_listener(o, &output, &s);
  } else if (is == wp_viewporter_interface.name) {
    s.viewporter = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
  } else if (is == wp_fractional_scale_manager_v1_interface.name) {
    s.fractionalScales = static_cast<wp_fractional_scale_manager_v1*>(bind(wp_fractional_scale_manager_v1_interface, 1));
  } else if (is == zxdg_decoration_manager_v1_interface.name) {
    s.decorations = static_cast<zxdg_decoration_manager_v1*>(bind(zxdg_decoration_manager_v1_interface, 1));
  }
}

// The registry gives just the number a global was announced under, so outputs keep theirs to be
// found again. Other globals are ignored here.
void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  WaylandState& s = StateOf(data);
  const auto gone = std::find_if(s.outputs.begin(), s.outputs.end(), [&](const WaylandOutput& o) { return o.name == name; });
  if (gone == s.outputs.end()) return;
  wl_output_destroy(gone->output);
  s.outputs.erase(gone);
}

// A scale fixed by the user comes first, then the one the compositor prefers for this surface,
// then that of the outputs. The preferred scale may be fractional, in 120ths (180 is 1.5), so it
// counts only where a viewport can show such a picture.
int ChosenScale(const WaylandState& s) {
  if (s.fixedScale) return s.fixedScale;
  if (s.preferredScale && s.viewporter) return std::clamp(s.preferredScale, kMinScale120, kMaxScale120);
  return OutputScale(s);
}

// Makes the window's picture again at a new scale: the form draws it anew where its own scale
// changes, and shows its surface again in any case.
void Rescale(WaylandState& s) {
  const int scale = ChosenScale(s);
  if (scale == s.scale) return;
  s.scale = scale;
  // Before the window exists, storing the scale is enough.
  if (!s.surface) return;
  WindowEvent resize;
  resize.kind = Kind::Resize;
  resize.width = s.width;
  resize.height = s.height;
  // Queued instead of drawn here, since this runs inside a Wayland callback. Width and height are
  // unchanged: they are in design units, which do not depend on the scale.
  s.events.push_back({s.surface, resize});
  WindowEvent expose;
  expose.kind = Kind::Expose;
  expose.area = {0, 0, s.width, s.height};
  s.events.push_back({s.surface, expose});
}

// A window may lie on several outputs at once, so each carries its own mark, and OutputScale takes
// the largest scale among those marked.
void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
  WaylandState& s = StateOf(data);
  for (WaylandOutput& o : s.outputs)
    if (o.output == output) o.entered = true;
  Rescale(s);
}

void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
  WaylandState& s = StateOf(data);
  for (WaylandOutput& o : s.outputs)
    if (o.output == output) o.entered = false;
  Rescale(s);
}

void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  WaylandState& s = StateOf(data);
  s.preferredScale = int(scale);
  Rescale(s);
}

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
  WaylandState& s = StateOf(data);
  // Just noted: the size takes effect with the xdg_surface configure that follows, in
  // SurfaceConfigure.
  s.configuredWidth = width;
  s.configuredHeight = height;
}

void ToplevelClose(void* data, xdg_toplevel*) {
  WaylandState& s = StateOf(data);
  WindowEvent e;
  e.kind = Kind::Close;
  s.events.push_back({s.surface, e});
}

// What a configure asked of the main window, now that it is acknowledged.
void Configured(WaylandState& s) {
  s.configured = true;
  // A size of 0 leaves it to the program; the width is its own in any case.
  const int height = s.configuredHeight > 0 ? s.configuredHeight : s.height;
  const int width = s.configuredWidth > 0 ? s.configuredWidth : s.width;
  if (width == s.width && height == s.height) {
    // Before the first picture there is nothing to repeat; the first Present brings the commit.
    if (!s.committed) return;
    // The compositor waits for a commit after each configure, the same picture included.
    s.damage = s.damage.united({0, 0, 1, 1});
    return;
  }
  s.width = width;
  s.height = height;
  WindowEvent e;
  e.kind = Kind::Resize;
  e.width = width;
  e.height = height;
  s.events.push_back({s.surface, e});
}

void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  // The acknowledgement has to precede the commit that answers this configure.
  xdg_surface_ack_configure(surface, serial);
  Configured(StateOf(data));
}

// libdecor's frame around the window's content, at the content's size.
void CommitFrame(WaylandState& s, libdecor_configuration* configuration) {
  libdecor_state* state = libdecor_state_new(s.width, s.height);
  libdecor_frame_commit(s.decorFrame, state, configuration);
  libdecor_state_free(state);
}

void DecorConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
  WaylandState& s = StateOf(data);
  // A configuration without a size counts as 0 by 0, which Configured takes as leaving the size to
  // the program.
  if (!libdecor_configuration_get_content_size(configuration, frame, &s.configuredWidth, &s.configuredHeight))
    s.configuredWidth = s.configuredHeight = 0;
  Configured(s);
  // Comes after Configured, which sets the width and height the frame is built around.
  CommitFrame(s, configuration);
}

void DecorClose(libdecor_frame*, void* data) { ToplevelClose(data, nullptr); }
void DecorCommit(libdecor_frame*, void* data) { wl_surface_commit(StateOf(data).surface); }
void DecorDismissPopup(libdecor_frame*, const char*, void*) {}
void DecorError(libdecor*, libdecor_error, const char* message) {
  std::fprintf(stderr, "quenlow: the window's frame: %s\n", message);
}

void FrameDone(void* data, wl_callback* callback, std::uint32_t);

const wl_callback_listener frameListener{FrameDone};

// Shows what changed of the picture, in a buffer the compositor is not reading, and asks to be
// told when the compositor wants the next.
void Commit(WaylandState& s) {
  // One frame is under way at a time, and a buffer attached before the first configure would be a
  // protocol error. Returning early leaves the damage as it is, so it adds up until a later call
  // sends it.
  if (s.frame || !s.configured || s.damage.empty() || s.picture.width() == 0) return;
  wl_buffer* buffer = s.buffers->Next(s.picture, s.damage);
  if (!buffer) return;  // both in use: the next release or frame brings it
  const int n = s.scale;
  const int blocks = Blocks(n);
  // With a viewport, the buffer goes out at scale 1 and the destination gives the window's size,
  // which allows scales between whole numbers. Without one, the compositor divides by a whole
  // buffer scale.
  if (s.viewport) {
    wl_surface_set_buffer_scale(s.surface, 1);
    wp_viewport_set_destination(s.viewport, SizeToDesign(s.picture.width(), n), SizeToDesign(s.picture.height(), n));
  } else {
    wl_surface_set_buffer_scale(s.surface, blocks);
  }
  wl_surface_attach(s.surface, buffer, 0, 0);
  const Rect d = s.damage.intersected(s.picture.bounds());
  wl_surface_damage_buffer(s.surface, d.left, d.top, d.width(), d.height());
  // Requested before the commit, because the callback is part of the state that commit applies.
  s.frame = wl_surface_frame(s.surface);
  wl_callback_add_listener(s.frame, &frameListener, &s);
  wl_surface_commit(s.surface);
  s.damage = {};
  s.committed = true;
}

void FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  WaylandState& s = StateOf(data);
  wl_callback_destroy(callback);
  // Cleared before Commit, which otherwise would take the frame for one still pending and return.
  s.frame = nullptr;
  Commit(s);
}

// Destroys the globals' objects, which the connection does not free of its own accord, and hangs up.
void Disconnect(WaylandState& s) {
  // Used after a failed Connect and at the end of the destructor. The objects made from these
  // globals have to be gone by now. The flush sends the destroy requests before the connection
  // closes.
  if (s.pointer) wl_pointer_destroy(s.pointer);
  if (s.keyboard) wl_keyboard_destroy(s.keyboard);
  if (s.seat) wl_seat_destroy(s.seat);
  for (const WaylandOutput& o : s.outputs) wl_output_destroy(o.output);
  if (s.decorations) zxdg_decoration_manager_v1_destroy(s.decorations);
  if (s.fractionalScales) wp_fractional_scale_manager_v1_destroy(s.fractionalScales);
  if (s.viewporter) wp_viewporter_destroy(s.viewporter);
  if (s.wmBase) xdg_wm_base_destroy(s.wmBase);
  if (s.shm) wl_shm_destroy(s.shm);
  if (s.compositor) wl_compositor_destroy(s.compositor);
  if (s.registry) wl_registry_destroy(s.registry);
  wl_display_flush(s.display);
  wl_display_disconnect(s.display);
  s.display = nullptr;
}

// A broken Wayland connection cannot be taken up again, so the program ends. If libwayland
// recorded no error of its own, the message is that of EPIPE.
void Lost(WaylandState& s) {
  const int code = wl_display_get_error(s.display);
  std::fprintf(stderr, "quenlow: the connection to the Wayland compositor was lost: %s\n",
               std::strerror(code ? code : EPIPE));
  std::exit(1);
}

}  // namespace

// The largest scale among the outputs the window is on, or among all of them while it is on none.
// With outputs at 1 and 2 and the window on the first alone, it is 1; before the window has
// entered either, it is 2.
int OutputScale(const WaylandState& s) {
  int on = 0, any = 1;
  for (const WaylandOutput& o : s.outputs) {
    any = std::max(any, o.scale);
    if (o.entered) on = std::max(on, o.scale);
  }
  return std::clamp((on ? on : any) * kScaleUnit, kMinScale120, kMaxScale120);
}

// Waits once for the compositor or one of `others` and runs the callbacks of what arrived. False
// means that the connection failed.
bool DispatchWayland(WaylandState& s, int timeoutMs, const std::vector<PollSource*>& others) {
  wl_display* d = s.display;
  // Preparing to read fails while events lie undispatched in the queue, so these are run first.
  // Once it succeeds, each way out has to read or cancel.
  while (wl_display_prepare_read(d) != 0)
    if (wl_display_dispatch_pending(d) < 0) return false;
  // EAGAIN means that the socket is full for now; the rest of the requests stays buffered for a
  // later flush.
  if (wl_display_flush(d) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(d);
    return false;
  }
  if (PollWait(wl_display_get_fd(d), timeoutMs, others)) {
    if (wl_display_read_events(d) < 0) return false;
  } else {
    wl_display_cancel_read(d);
  }
  return wl_display_dispatch_pending(d) >= 0;
}

WaylandBackend::WaylandBackend() : S(std::make_unique<WaylandState>()) {
  // The notifier's fallback. The box is made at the first notice that needs it, and its text is
  // passed on to the accessibility bridge as long as the box lives.
  S->desktop = std::make_unique<DesktopServices>([this](const TNotice& n) {
    if (!S->noticeBox) {
      S->noticeBox = std::make_unique<WaylandNoticeBox>(*S);
      S->noticeBox->OnChange = [this](const std::optional<std::string>& text) { S->desktop->SetAlert(text); };
    }
    S->noticeBox->Show(n);
  });
}

WaylandBackend::~WaylandBackend() {
  // The services go first, since their callbacks use the notice box and the state taken down
  // below.
  S->desktop.reset();
  S->noticeBox.reset();
  // Without a connection, none of the Wayland objects below exist.
  if (!S->display) return;
  S->buffers.reset();
  if (S->frame) wl_callback_destroy(S->frame);
  // The protocol sets this order: the decoration goes before its toplevel, the toplevel before its
  // xdg_surface, and that before the wl_surface.
  if (S->decoration) zxdg_toplevel_decoration_v1_destroy(S->decoration);
  if (S->decorFrame) libdecor_frame_unref(S->decorFrame);
  if (S->decor) libdecor_unref(S->decor);
  if (S->toplevel) xdg_toplevel_destroy(S->toplevel);
  if (S->xdgSurface) xdg_surface_destroy(S->xdgSurface);
  if (S->fractionalScale) wp_fractional_scale_v1_destroy(S->fractionalScale);
  if (S->viewport) wp_viewport_destroy(S->viewport);
  if (S->surface) wl_surface_destroy(S->surface);
  if (S->cursorSurface) wl_surface_destroy(S->cursorSurface);
  if (S->cursorTheme) wl_cursor_theme_destroy(S->cursorTheme);
  if (S->keyState) xkb_state_unref(S->keyState);
  if (S->keymap) xkb_keymap_unref(S->keymap);
  if (S->xkb) xkb_context_unref(S->xkb);
  Disconnect(*S);
}

bool WaylandBackend::Connect() {
  // Create connects too, so a second call has to be harmless.
  if (S->display) return true;
  const char* missing = nullptr;
  if (!LoadWaylandLibraries(&missing)) {
    S->error = std::string("cannot use Wayland: ") + missing + " is not installed";
    return false;
  }
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Given null, libwayland reads WAYLAND_DISPLAY itself and falls back to wayland-0, the same name
  // the message below gives.
  S->display = wl_display_connect(nullptr);
  if (!S->display) {
    S->error = std::string("no Wayland compositor answers on ") + (name && *name ? name : "wayland-0");
    return false;
  }
  static const wl_registry_listener listener{Global, GlobalRemove};
  S->registry = wl_display_get_registry(S->display);
  wl_registry_add_listener(S->registry, &listener, S.get());
  // The globals, then what the first of them (outputs, the seat) say of themselves.
  if (wl_display_roundtrip(S->display) < 0 || wl_display_roundtrip(S->display) < 0) {
    S->error = "the Wayland compositor hung up";
  } else if (!S->compositor || !S->shm || !S->wmBase) {
    S->error = "the Wayland compositor offers no xdg-shell windows";
  }
  if (!S->error.empty()) {
    Disconnect(*S);
    return false;
  }
  // Once set, this scale wins over whatever the compositor reports later, as ChosenScale looks at
  // it first.
  if (const char* fixed = std::getenv("QUENLOW_SCALE"); fixed && *fixed) S->fixedScale = ChooseScale(fixed, "", nullptr);
  S->scale = ChosenScale(*S);
  S->buffers = std::make_unique<WaylandBuffers>(S->shm);
  return true;
}

// The position is ignored, because a Wayland client cannot place its own window.
bool WaylandBackend::Create(int, int, int clientWidth, int clientHeight, std::string_view title) {
  assert(!S->surface && "the main window is made once");
  if (!Connect()) return false;
  // Members that newer protocol headers add stay empty: their events come only at versions above
  // the one bound.
  static const wl_surface_listener surfaceListener = [] {
    wl_surface_listener l{};
    l.enter = SurfaceEnter;
    l.leave = SurfaceLeave;
    return l;
  }();
  static const xdg_surface_listener xdgSurfaceListener{SurfaceConfigure};
  static const xdg_toplevel_listener toplevelListener{ToplevelConfigure, ToplevelClose, nullptr, nullptr};
  static const wp_fractional_scale_v1_listener fractionalListener{PreferredScale};
  S->width = std::max(1, clientWidth);
  S->height = std::max(1, clientHeight);
  S->surface = wl_compositor_create_surface(S->compositor);
  wl_surface_add_listener(S->surface, &surfaceListener, S.get());
  if (S->viewporter) {
    S->viewport = wp_viewporter_get_viewport(S->viewporter, S->surface);
    // A fractional scale is asked for only with a viewport, which is what can show it.
    if (S->fractionalScales) {
      S->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(S->fractionalScales, S->surface);
      wp_fractional_scale_v1_add_listener(S->fractionalScale, &fractionalListener, S.get());
    }
  } else if (!IsWholeScale(S->scale)) {
    S->scale = NearestWholeScale(S->scale) * kScaleUnit;  // only a viewport shows a picture between
  }
  const std::string caption(title);
  static libdecor_interface decorListener = [] {
    libdecor_interface i{};
    i.error = DecorError;
    return i;
  }();
  static libdecor_frame_interface frameListener = [] {
    libdecor_frame_interface i{};
    i.configure = DecorConfigure;
    i.close = DecorClose;
    i.commit = DecorCommit;
    i.dismiss_popup = DecorDismissPopup;
    return i;
  }();
  // libdecor draws a frame on the client's side, so it is used just where the compositor offers no
  // decorations of its own. With neither, the window goes up through plain xdg-shell below,
  // without a frame.
  if (!S->decorations && HaveLibdecor()) S->decor = libdecor_new(S->display, &decorListener);
  if (S->decor) {
    S->decorFrame = libdecor_decorate(S->decor, S->surface, &frameListener, S.get());
    libdecor_frame_set_title(S->decorFrame, caption.c_str());
    libdecor_frame_set_app_id(S->decorFrame, "quenlow");
    libdecor_frame_unset_capabilities(S->decorFrame, LIBDECOR_ACTION_FULLSCREEN);
    // Set before the frame is mapped, so the fixed width is known to the compositor from the
    // start.
    SetClientSize(clientWidth, clientHeight);
    libdecor_frame_map(S->decorFrame);
    wl_display_flush(S->display);
    return true;
  }
  S->xdgSurface = xdg_wm_base_get_xdg_surface(S->wmBase, S->surface);
  xdg_surface_add_listener(S->xdgSurface, &xdgSurfaceListener, S.get());
  S->toplevel = xdg_surface_get_toplevel(S->xdgSurface);
  xdg_toplevel_add_listener(S->toplevel, &toplevelListener, S.get());
  xdg_toplevel_set_title(S->toplevel, caption.c_str());
  xdg_toplevel_set_app_id(S->toplevel, "quenlow");
  SetClientSize(clientWidth, clientHeight);
  if (S->decorations) {
    S->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(S->decorations, S->toplevel);
    zxdg_toplevel_decoration_v1_set_mode(S->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // The first commit has no picture: the compositor answers it with the first configure.
  wl_surface_commit(S->surface);
  wl_display_flush(S->display);
  return true;
}

// Blocks until the first configure has come or 5 seconds have passed; until then Commit would hold
// back each picture. Later calls do nothing.
void WaylandBackend::Show() {
  if (!S->surface || S->shown) return;
  S->shown = true;
  const WaitDeadline deadline(5000);
  while (!S->configured && deadline.MillisecondsLeft() != 0)
    if (!DispatchWayland(*S, deadline.MillisecondsLeft())) Lost(*S);
}

// Equal minimum and maximum widths keep the user from changing the width, while the height stays
// free. The limits are sent again only when the width differs from the one last pinned.
void WaylandBackend::SetClientSize(int clientWidth, int clientHeight) {
  if (!S->surface) return;
  S->width = std::max(1, clientWidth);
  S->height = std::max(1, clientHeight);
  if (S->decorFrame) {
    if (S->pinnedWidth != S->width) {
      libdecor_frame_set_min_content_size(S->decorFrame, S->width, 1);
      // libdecor leaves a maximum with a 0 in it out altogether.
      libdecor_frame_set_max_content_size(S->decorFrame, S->width, MaxClientHeight);
      S->pinnedWidth = S->width;
    }
    // libdecor takes a size the program chose through a commit without a configuration. Before the
    // first configure, DecorConfigure does this.
    if (S->configured) CommitFrame(*S, nullptr);
    return;
  }
  if (S->pinnedWidth != S->width) {
    xdg_toplevel_set_min_size(S->toplevel, S->width, 1);
    // In xdg-shell a maximum of 0 means no limit, here on the height.
    xdg_toplevel_set_max_size(S->toplevel, S->width, 0);
    S->pinnedWidth = S->width;
  }
}

int WaylandBackend::DrawScale() const { return ::DrawScale(S->scale); }

// Enlarges the changed part of the form's surface into the picture. With 2 blocks, a client of 400
// by 300 makes a picture of 800 by 600, and a dirty area from (10, 5) to (20, 8) becomes damage
// from (20, 10) to (40, 16).
void WaylandBackend::Present(const Surface& client, const Rect& dirty) {
  if (!S->surface) return;
  // The form's surface is at its draw scale; at a whole scale each of its pixels is a block here.
  const int blocks = Blocks(S->scale);
  const int width = client.width() * blocks, height = client.height() * blocks;
  if (S->picture.width() != width || S->picture.height() != height) {
    S->picture.Resize(width, height);
    // A picture of a new size has to be sent whole, whatever part was dirty.
    S->damage = S->picture.bounds();
  }
  const Rect r = dirty.intersected(client.bounds());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* to = S->picture.row(y * blocks) + r.left * blocks;
    // Widens each row once and copies the result for the remaining rows of the block: with 2
    // blocks, client row 5 fills row 10 and is copied to row 11.
    ScaleRow(client.row(y) + r.left, r.width(), blocks, to);
    for (int k = 1; k < blocks; ++k) std::copy_n(to, r.width() * blocks, S->picture.row(y * blocks + k) + r.left * blocks);
  }
  S->damage = S->damage.united({r.left * blocks, r.top * blocks, r.right * blocks, r.bottom * blocks});
  Commit(*S);
  wl_display_flush(S->display);
}

// Returns the next event for the main window, or nothing once the timeout is over; a negative
// timeout waits without limit. The queues are emptied before each wait, so no event lies there
// while the thread sleeps.
std::optional<WindowEvent> WaylandBackend::WaitEvent(int timeoutMs) {
  // These keys have been through the bridge already and come out without Filter, which might
  // otherwise take them again.
  if (!S->deferred.empty()) {
    const WindowEvent e = S->deferred.front();
    S->deferred.pop_front();
    return e;
  }
  if (!S->display) return std::nullopt;
  const WaitDeadline deadline(timeoutMs);
  for (;;) {
    if (wl_display_dispatch_pending(S->display) < 0) Lost(*S);
    Commit(*S);  // what waited for a buffer to come free
    if (std::optional<WaylandEvent> repeat = DueRepeat(*S)) S->events.push_back(*repeat);
    while (!S->events.empty()) {
      const WaylandEvent e = S->events.front();
      S->events.pop_front();
      // Another surface's event belongs to the notice box and is dropped if there is none.
      if (e.surface != S->surface) {
        if (S->noticeBox) S->noticeBox->Handle(e);
        continue;
      }
      if (S->desktop->Filter(e.event)) continue;
      return e.event;
    }
    if (!S->deferred.empty()) {  // keys the screen reader let through
      const WindowEvent e = S->deferred.front();
      S->deferred.pop_front();
      return e;
    }
    // The session bus is looked for once the first frame went out.
    if (S->committed) S->desktop->StartAfterFirstFrame();
    int left = deadline.MillisecondsLeft();
    // Tested after the queues, so that a timeout of 0 still hands out what is waiting.
    if (left == 0) return std::nullopt;
    // Wayland leaves key repeat to the client, so the wait must end when the next repeat is due.
    // Rounding up avoids waking just before it: 12.3 ms become 13, and with 50 ms left the wait is
    // 13.
    if (S->repeatKey && S->repeatRate > 0 && S->keyboardFocus) {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(S->repeatDue - WaylandState::Clock::now()).count();
      const int due = int(std::clamp<long long>(ms, 0, 1 << 30));
      left = left < 0 ? due : std::min(left, due);
    }
    if (!DispatchWayland(*S, left, S->desktop->Sources())) Lost(*S);
  }
}

void WaylandBackend::ShowError(std::string_view title, std::string_view message) {
  if (!S->display) {  // nowhere to show it
    // The precision gives each text's length, as a string_view need not end in a zero.
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(message.size()), message.data());
    return;
  }
  ShowWaylandErrorBox(*S, title, message);
}

// A Wayland client does not know where its window lies on the screen: extents are the window's own,
// as Wayland toolkits give them, and the accessibility bus is the one the session bus names.
void WaylandBackend::SetAccessibleRoot(TForm* form) {
  S->desktop->SetAccessibleRoot(form, AtspiBridge::Host{
                                          [] { return std::string(); },
                                          [this] { return AtspiScreen{{0, 0}, S->scale}; },
                                          [this](const WindowEvent& key) { S->deferred.push_back(key); },
                                      });
}

void WaylandBackend::Notify(const TNotice& notice) { S->desktop->Notify(notice); }

void WaylandBackend::Withdraw(std::string_view key) {
  S->desktop->Withdraw(key);
  // The notice may have gone to the fallback box instead of the server, so it is withdrawn from
  // both.
  if (S->noticeBox) S->noticeBox->Withdraw(key);
}

const std::string& WaylandBackend::Error() const { return S->error; }

int WaylandBackend::Scale() const { return S->scale; }
