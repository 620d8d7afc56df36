/*
 * Fills the table of libdbus functions once, on the first call of DBus(), and hands out the same
 * table from then on. Load gives either a full table or an empty one. The two variadic members
 * wrap the va_list forms found in that table.
 */
#include "platform/linux/bus/DBusLibrary.h"

#include <dlfcn.h>

#include <cstdarg>

namespace {

DBusFunctions Load() {
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  DBusFunctions found;
  bool all = true;
#define QUENLOW_DBUS_FIND(name) \
  all = all && (found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, "dbus_" #name))) != nullptr;
  QUENLOW_DBUS_FUNCTIONS(QUENLOW_DBUS_FIND)
#undef QUENLOW_DBUS_FIND
  if (all) return found;
  // On success the library stays open, since the table points into it.
  dlclose(library);
  return {};
}

}  // namespace

const DBusFunctions& DBus() {
  static const DBusFunctions functions = Load();
  return functions;
}

// One member can stand for all, as Load never returns a partly filled table.
bool LoadDBusLibrary() { return DBus().watch_handle != nullptr; }

dbus_bool_t DBusFunctions::message_append_args(DBusMessage* m, int firstType, ...) const {
  va_list args;
  va_start(args, firstType);
  const dbus_bool_t done = message_append_args_valist(m, firstType, args);
  va_end(args);
  return done;
}

dbus_bool_t DBusFunctions::message_get_args(DBusMessage* m, DBusError* e, int firstType, ...) const {
  va_list args;
  va_start(args, firstType);
  const dbus_bool_t done = message_get_args_valist(m, e, firstType, args);
  va_end(args);
  return done;
}
