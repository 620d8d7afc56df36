// A pointer for tests, through a wlroots compositor's virtual pointer protocol:
//   virtual-pointer X Y WIDTH HEIGHT [click|wheel-down|wheel-up]...
// moves to (X, Y) of a layout WIDTH x HEIGHT (logical pixels), waits a moment for the client
// under it to take up the new pointer, then clicks the left button or turns the wheel a notch, in
// the order given.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "virtual-pointer-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  const std::string_view is = interface;
  if (is == zwlr_virtual_pointer_manager_v1_interface.name)
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  else if (is == wl_seat_interface.name && !seat)
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: virtual-pointer X Y WIDTH HEIGHT [click|wheel-down|wheel-up]...\n");
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 1;
  static const wl_registry_listener listener{Global, GlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
  wl_display_roundtrip(display);
  if (!manager) {
    std::fprintf(stderr, "virtual-pointer: the compositor has no virtual pointers\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  wl_display_roundtrip(display);
  usleep(300000);  // the seat's new pointer reaches its clients
  std::uint32_t time = 1;
  zwlr_virtual_pointer_v1_motion_absolute(pointer, time++, std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                                          std::atoi(argv[4]));
  zwlr_virtual_pointer_v1_frame(pointer);
  wl_display_roundtrip(display);
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "click") == 0) {
      zwlr_virtual_pointer_v1_button(pointer, time++, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, time++, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else {
      const int notch = std::strcmp(argv[i], "wheel-down") == 0 ? 1 : -1;
      zwlr_virtual_pointer_v1_axis_discrete(pointer, time++, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10 * notch),
                                            notch);
      zwlr_virtual_pointer_v1_frame(pointer);
    }
    wl_display_roundtrip(display);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
}
