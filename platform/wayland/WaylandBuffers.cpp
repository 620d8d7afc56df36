/*
 * Keeps up to two shared-memory buffers filled with the latest picture and hands out one the
 * compositor is not reading. Next records the change in both slots, then creates or reuses a free
 * one and copies over what it lacks; the compositor's release event makes it free again.
 */
#include "platform/wayland/WaylandBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "platform/wayland/WaylandProtocols.h"

void WaylandBuffers::Released(void* data, wl_buffer*) { static_cast<Slot*>(data)->busy = false; }

WaylandBuffers::~WaylandBuffers() {
  for (Slot& slot : FSlots) Drop(slot);
}

void WaylandBuffers::Drop(Slot& slot) {
  // Clearing the slot also clears busy, since a destroyed buffer gets no release event.
  if (slot.buffer) wl_buffer_destroy(slot.buffer);
  if (slot.data) munmap(slot.data, slot.bytes);
  slot = {};
}

bool WaylandBuffers::Make(Slot& slot, int width, int height) {
  static const wl_buffer_listener listener{Released};
  const int stride = width * 4;
  const std::size_t bytes = std::size_t(stride) * std::size_t(height);
  const int fd = memfd_create("quenlow-buffer", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* data = ftruncate(fd, off_t(bytes)) == 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                                : MAP_FAILED;
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(FShm, fd, int(bytes));
  slot.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive and the mapping outlives the descriptor, so neither
  // is needed further.
  wl_shm_pool_destroy(pool);
  close(fd);
  slot.data = data;
  slot.bytes = bytes;
  // New memory holds no picture yet, so the first copy must be whole.
  slot.stale = {0, 0, width, height};
  wl_buffer_add_listener(slot.buffer, &listener, &slot);
  return true;
}

wl_buffer* WaylandBuffers::Next(const Surface& picture, const Rect& changed) {
  const int width = picture.width(), height = picture.height();
  if (width <= 0 || height <= 0) return nullptr;
  if (width != FWidth || height != FHeight) {
    // A buffer still on screen is destroyed too: the compositor keeps what it has shown.
    for (Slot& slot : FSlots) Drop(slot);
    FWidth = width;
    FHeight = height;
  }
  // Done before a slot is chosen, so a change is kept even when both are busy. If one buffer took
  // columns 0 to 10 and columns 20 to 30 change next, the other copies 0 to 30.
  for (Slot& slot : FSlots) slot.stale = slot.stale.united(changed.intersected(picture.bounds()));
  Slot* slot = std::find_if(std::begin(FSlots), std::end(FSlots), [](const Slot& s) { return !s.busy; });
  if (slot == std::end(FSlots)) return nullptr;
  if (!slot->buffer && !Make(*slot, width, height)) return nullptr;
  // The unused top byte is set: a compositor's screenshot reads it as the alpha.
  const Rect r = slot->stale;
  for (int y = r.top; y < r.bottom; ++y) {
    const Pixel* from = picture.row(y) + r.left;
    Pixel* to = static_cast<Pixel*>(slot->data) + std::size_t(y) * std::size_t(width) + std::size_t(r.left);
    for (int x = 0; x < r.width(); ++x) to[x] = from[x] | 0xFF000000u;
  }
  slot->stale = {};
  // Stays set until the release event, which comes only if the caller attaches and commits the
  // buffer.
  slot->busy = true;
  return slot->buffer;
}
