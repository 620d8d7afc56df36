#pragma once
// The protocols the backend speaks, their requests calling through the loaded library's table.
#include "platform/wayland/WaylandLibrary.h"

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
