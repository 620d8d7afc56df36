#pragma once
#include <optional>
#include <string>

// Which window system the program opens at start.
enum class BackendChoice {
  X11,
  Wayland,          // forced: a failure to connect ends the program
  WaylandElseX11,   // a compositor where one answers, else the X server
};

// From $QUENLOW_BACKEND (x11 or wayland; unset or empty: as the session is) and $WAYLAND_DISPLAY
// (set and not empty: a Wayland session). Nothing, with `error` saying why, for another value.
std::optional<BackendChoice> ChooseBackend(const char* forced, const char* waylandDisplay, std::string& error);
