/*
 * Opens the Wayland client, cursor and keyboard libraries at run time and fills tables of pointers
 * to their functions. The first call to Wayland(), LoadWaylandLibraries() or Libdecor() does this
 * work, and its outcome, failure included, is kept for the rest of the process. Libdecor() fills a
 * second table, and only once the first has loaded. The macro defined here stops the header from
 * redirecting the function names, so that f.name below means the table's member.
 */
#define QUENLOW_WAYLAND_LIBRARY_ITSELF
#include "platform/wayland/WaylandLibrary.h"
#include "platform/wayland/WaylandDecor.h"

#include <dlfcn.h>

namespace {

struct Loaded {
  WaylandFunctions functions;
  const char* missing = nullptr;  // the library that could not be loaded, or nullptr
};

// Opens `soname` and fills the members it defines; false when it or one of them is missing.
template <typename Fill>
bool Open(const char* soname, Fill fill) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  // On success the handle is deliberately left open, since closing it could unmap the code the
  // table now points to.
  if (fill(library)) return true;
  dlclose(library);
  return false;
}

template <typename T>
bool Find(void* library, const char* name, T& member) {
  member = reinterpret_cast<T>(dlsym(library, name));
  return member != nullptr;
}

Loaded Load() {
  Loaded l;
  WaylandFunctions& f = l.functions;
// The && stops at the first function not found, and one absent function fails the whole library.
#define QUENLOW_WAYLAND_FIND(name) all = all && Find(library, #name, f.name);
  const auto client = [&f](void* library) {
    bool all = true;
    QUENLOW_WAYLAND_CLIENT_FUNCTIONS(QUENLOW_WAYLAND_FIND)
    return all;
  };
  const auto cursor = [&f](void* library) {
    bool all = true;
    QUENLOW_WAYLAND_CURSOR_FUNCTIONS(QUENLOW_WAYLAND_FIND)
    return all;
  };
  const auto xkb = [&f](void* library) {
    bool all = true;
    QUENLOW_XKB_FUNCTIONS(QUENLOW_WAYLAND_FIND)
    return all;
  };
#undef QUENLOW_WAYLAND_FIND
  if (!Open("libwayland-client.so.0", client))
    l.missing = "libwayland-client.so.0";
  else if (!Open("libwayland-cursor.so.0", cursor))
    l.missing = "libwayland-cursor.so.0";
  else if (!Open("libxkbcommon.so.0", xkb))
    l.missing = "libxkbcommon.so.0";
  // A later library may fail after earlier ones filled their members, so the table is emptied: it
  // is either complete or all null.
  if (l.missing) l.functions = {};
  return l;
}

const Loaded& Library() {
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const WaylandFunctions& Wayland() { return Library().functions; }

const LibdecorFunctions& Libdecor() {
  static const LibdecorFunctions functions = [] {
    LibdecorFunctions f;
    // It links libwayland-client, which the program has loaded already; only for a compositor.
    if (!LoadWaylandLibraries()) return f;
    const bool all = Open("libdecor-0.so.0", [&f](void* library) {
      bool all = true;
#define QUENLOW_LIBDECOR_FIND(name) all = all && Find(library, #name, f.name);
      QUENLOW_LIBDECOR_FUNCTIONS(QUENLOW_LIBDECOR_FIND)
#undef QUENLOW_LIBDECOR_FIND
      return all;
    });
    return all ? f : LibdecorFunctions{};
  }();
  return functions;
}

bool LoadWaylandLibraries(const char** error) {
  if (error) *error = Library().missing;
  return Library().missing == nullptr;
}
