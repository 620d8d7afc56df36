// The smallest xdg-shell window on Wayland, linked as the real program is and opening its faces on a
// thread while it connects, as the program does: a 292 x 331 toplevel (app id minimal) that shows one
// shared-memory buffer filled blue. The limit that the real program's first frame on Wayland is
// measured against.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "app/Unit1.h"
#include "platform/wayland/WaylandProtocols.h"

namespace {

// The size appears three times below and must agree each time: in the bytes allocated, the pixels
// filled and the buffer described to the compositor.
constexpr int Width = 292;
constexpr int Height = 331;

struct Client {
  // These stay null until Global binds them; main gives up if one is still null after the first
  // roundtrip.
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  bool configured = false;
  bool closed = false;
};

// Called for each global the compositor announces, while main waits in its first roundtrip. The
// string_view makes == compare characters, not addresses. Compositor version 4 is asked for
// because wl_surface_damage_buffer first appears there.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& c = *static_cast<Client*>(data);
  const std::string_view is = interface;
  if (is == wl_compositor_interface.name)
    c.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (is == wl_shm_interface.name)
    c.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (is == xdg_wm_base_interface.name)
    c.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
// The serial has to be acknowledged before the commit that shows a buffer; the flag then ends
// main's wait.
void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Client*>(data)->configured = true;
}
void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void Close(void* data, xdg_toplevel*) { static_cast<Client*>(data)->closed = true; }

}  // namespace

int main() {
  std::thread faces(TForm1::OpenFaces);
  if (!LoadWaylandLibraries()) return 1;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 1;
  Client c;
  // libwayland keeps a listener's address, not a copy, so these tables are static, and c must live
  // as long as events are dispatched.
  static const wl_registry_listener registryListener{Global, GlobalRemove};
  static const xdg_wm_base_listener baseListener{Ping};
  static const xdg_surface_listener surfaceListener{Configure};
  // The null entries belong to events newer than the version 1 bound for xdg_wm_base, so they are
  // not sent.
  static const xdg_toplevel_listener toplevelListener{ToplevelConfigure, Close, nullptr, nullptr};
  wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &c);
  wl_display_roundtrip(display);
  if (!c.compositor || !c.shm || !c.wmBase) return 1;
  xdg_wm_base_add_listener(c.wmBase, &baseListener, &c);
  wl_surface* surface = wl_compositor_create_surface(c.compositor);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, surface);
  xdg_surface_add_listener(xdgSurface, &surfaceListener, &c);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &toplevelListener, &c);
  xdg_toplevel_set_app_id(toplevel, "minimal");
  // xdg-shell wants a first commit without a buffer: it is what prompts the configure awaited
  // below.
  wl_surface_commit(surface);
  // Joining after the commit lets the compositor prepare its configure while the faces are still
  // opening.
  faces.join();
  while (!c.configured && wl_display_roundtrip(display) >= 0) {
  }
  // 292 * 331 pixels of 4 bytes make 386608 bytes, in rows of 1168.
  const int bytes = Width * Height * 4;
  const int fd = memfd_create("minimal", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, bytes) != 0) return 1;
  void* pixels = mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return 1;
  std::fill_n(static_cast<std::uint32_t*>(pixels), Width * Height, 0xFF0000FFu);
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, bytes);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, Width, Height, Width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, Width, Height);
  wl_surface_commit(surface);
  // Dispatch also flushes the queued commit, then sleeps until events come; a close request or a
  // lost connection (-1) ends the loop.
  while (!c.closed && wl_display_dispatch(display) >= 0) {
  }
  wl_display_disconnect(display);
}
