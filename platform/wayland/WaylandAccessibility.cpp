/*
 * Connects a form's accessible tree to the Wayland window's state, passing window events to the
 * bridge and putting keys the bridge gives back into the deferred queue.
 */
#include "platform/wayland/WaylandAccessibility.h"

#include "platform/wayland/WaylandState.h"

WaylandAccessibility::WaylandAccessibility(WaylandState& s, TForm& form)
    : S(s),
      FBridge(form, *s.session, AtspiBridge::Host{
                        [] { return std::string(); },
                        [this] { return AtspiScreen{{0, 0}, S.scale}; },
                        [this](const WindowEvent& key) { S.deferred.push_back(key); },
                    }) {}

// May be called repeatedly: it does nothing before the first picture is committed or once the
// bridge has started.
void WaylandAccessibility::StartAfterFirstFrame() {
  if (!FBridge.Started() && S.committed) FBridge.Start();
}

bool WaylandAccessibility::Filter(const WindowEvent& e) {
  switch (e.kind) {
    case WindowEvent::Kind::FocusIn:
    case WindowEvent::Kind::FocusOut:
      FBridge.WindowFocus(e.kind == WindowEvent::Kind::FocusIn);
      return false;
    case WindowEvent::Kind::KeyDown:
    case WindowEvent::Kind::KeyUp:
      return FBridge.TakeKey(e);
    default:
      return false;
  }
}
