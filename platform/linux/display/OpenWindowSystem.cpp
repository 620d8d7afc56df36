/*
 * Chooses between Wayland and X11 from the environment and returns a connected backend, or null
 * with the reason in `error`.
 */
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/WindowSystem.h"
#include "platform/linux/display/BackendChoice.h"
#include "platform/wayland/WaylandBackend.h"
#include "platform/x11/X11Backend.h"

std::optional<BackendChoice> ChooseBackend(const char* forced, const char* waylandDisplay, std::string& error) {
  const std::string_view name = forced ? forced : "";
  if (name == "x11") return BackendChoice::X11;
  if (name == "wayland") return BackendChoice::Wayland;
  if (!name.empty()) {
    error = "QUENLOW_BACKEND is '" + std::string(name) + "'; it takes x11 or wayland";
    return std::nullopt;
  }
  // With no backend forced, WAYLAND_DISPLAY set to "wayland-0" gives WaylandElseX11; unset or
  // empty, it gives X11.
  return waylandDisplay && *waylandDisplay ? BackendChoice::WaylandElseX11 : BackendChoice::X11;
}

std::unique_ptr<WindowBackend> OpenWindowSystem(std::string& error) {
  const std::optional<BackendChoice> choice =
      ChooseBackend(std::getenv("QUENLOW_BACKEND"), std::getenv("WAYLAND_DISPLAY"), error);
  if (!choice) return nullptr;
  // Both Wayland choices try to connect first. A failure ends the attempt if Wayland was forced;
  // otherwise it is printed and X11 gets its turn.
  if (*choice != BackendChoice::X11) {
    auto wayland = std::make_unique<WaylandBackend>();
    if (wayland->Connect()) return wayland;
    if (*choice == BackendChoice::Wayland) {
      error = wayland->Error();
      return nullptr;
    }
    std::fprintf(stderr, "quenlow: %s; using X11\n", wayland->Error().c_str());
  }
  auto x11 = std::make_unique<X11Backend>();
  if (x11->Connect()) return x11;
  error = x11->Error();
  return nullptr;
}
