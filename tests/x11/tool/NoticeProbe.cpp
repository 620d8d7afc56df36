// The X11 backend's main window asking for one notice, then only following its events: for the
// tests that hold its clock. Prints its window's id, then "resize WxH" for each resize it takes.
#include <cstdio>

#include "platform/x11/X11Backend.h"

int main() {
  X11Backend b;
  if (!b.Create(40, 30, 292, 331, "Quenlow")) return 1;
  b.Show();
  const Surface picture(292, 331);
  b.Present(picture, picture.bounds());
  std::printf("window %lu\n", b.WindowId());
  std::fflush(stdout);
  b.Notify(
      {"drive:1", "Drive D: is almost full", "d: [USB] 700 MB free of 16000 MB (95 % used)", TNotice::Level::Warning});
  for (;;) {
    const std::optional<WindowEvent> e = b.WaitEvent(-1);
    if (!e) continue;
    if (e->kind == WindowEvent::Kind::Close) return 0;
    if (e->kind != WindowEvent::Kind::Resize) continue;
    std::printf("resize %dx%d\n", e->width, e->height);
    std::fflush(stdout);
  }
}
