#pragma once
#include <string_view>

#include "platform/x11/X11State.h"

// Shows the error box, transient for the main window and centred over it, and returns when the
// user has answered it. Meanwhile the main window is shown again where it is exposed, its clicks
// are dropped, and its resizes and close requests wait in s.deferred.
void ShowX11ErrorBox(X11State& s, std::string_view title, std::string_view message);
