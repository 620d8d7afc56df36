#pragma once
#include "gfx/Rect.h"
#include "gfx/Surface.h"

struct wl_buffer;
struct wl_shm;

// Two shared-memory buffers of one size, written and shown in turn: while the compositor reads one,
// the next picture goes into the other. Each remembers what it lacks of the latest picture, so
// that only that is copied into it.
class WaylandBuffers {
 public:
  explicit WaylandBuffers(wl_shm* shm) : FShm(shm) {}
  ~WaylandBuffers();
  WaylandBuffers(const WaylandBuffers&) = delete;
  WaylandBuffers& operator=(const WaylandBuffers&) = delete;

  // A buffer the compositor has let go of, holding `picture` where `changed` says it changed since
  // the last one handed out (the whole picture at a new size); nothing while both are in use or
  // when the memory cannot be had.
  wl_buffer* Next(const Surface& picture, const Rect& changed);

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    std::size_t bytes = 0;
    bool busy = false;
    Rect stale;  // what it lacks of the latest picture
  };
  bool Make(Slot& slot, int width, int height);
  static void Drop(Slot& slot);
  static void Released(void* data, wl_buffer*);

  wl_shm* FShm;
  Slot FSlots[2];
  int FWidth = 0;
  int FHeight = 0;
};
