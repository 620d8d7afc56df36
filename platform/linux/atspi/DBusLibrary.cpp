/*
 * Makes libdbus's functions callable by their own names, while the library itself is loaded at the
 * first use. The list below is expanded three times: into a table of pointers, into the lookups
 * that fill it, and into definitions that pass each call on through it, so a function added to the
 * list gets all three. The two variadic functions are written by hand, since a macro with fixed
 * parameters cannot pass on `...`; they use the library's va_list variants from the list.
 * LoadDBusLibrary has to return true before a forwarder is used, because the pointers are null
 * otherwise.
 */
#include "platform/linux/atspi/DBusLibrary.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdarg>

// Each function the program calls: its result, name, parameters and the arguments passed on.
#define QUENLOW_DBUS_FUNCTIONS(X)                                                                                     \
  X(dbus_bool_t, dbus_connection_add_filter,                                                                          \
    (DBusConnection * c, DBusHandleMessageFunction f, void* data, DBusFreeFunction free), (c, f, data, free))          \
  X(void, dbus_connection_close, (DBusConnection * c), (c))                                                           \
  X(DBusDispatchStatus, dbus_connection_dispatch, (DBusConnection * c), (c))                                          \
  X(DBusDispatchStatus, dbus_connection_get_dispatch_status, (DBusConnection * c), (c))                               \
  X(dbus_bool_t, dbus_connection_get_is_connected, (DBusConnection * c), (c))                                         \
  X(DBusConnection*, dbus_connection_open_private, (const char* address, DBusError* e), (address, e))                 \
  X(void, dbus_connection_remove_filter, (DBusConnection * c, DBusHandleMessageFunction f, void* data), (c, f, data)) \
  X(dbus_bool_t, dbus_connection_send, (DBusConnection * c, DBusMessage * m, dbus_uint32_t * serial), (c, m, serial)) \
  X(void, dbus_connection_set_exit_on_disconnect, (DBusConnection * c, dbus_bool_t exit), (c, exit))                  \
  X(dbus_bool_t, dbus_connection_set_watch_functions,                                                                 \
    (DBusConnection * c, DBusAddWatchFunction add, DBusRemoveWatchFunction remove, DBusWatchToggledFunction toggled,  \
     void* data, DBusFreeFunction free),                                                                              \
    (c, add, remove, toggled, data, free))                                                                            \
  X(void, dbus_connection_unref, (DBusConnection * c), (c))                                                           \
  X(void, dbus_error_free, (DBusError * e), (e))                                                                      \
  X(void, dbus_error_init, (DBusError * e), (e))                                                                      \
  X(dbus_bool_t, dbus_message_append_args_valist, (DBusMessage * m, int first, va_list args), (m, first, args))       \
  X(dbus_bool_t, dbus_message_get_args_valist, (DBusMessage * m, DBusError * e, int first, va_list args),             \
    (m, e, first, args))                                                                                              \
  X(const char*, dbus_message_get_interface, (DBusMessage * m), (m))                                                  \
  X(const char*, dbus_message_get_member, (DBusMessage * m), (m))                                                     \
  X(dbus_bool_t, dbus_message_get_no_reply, (DBusMessage * m), (m))                                                   \
  X(const char*, dbus_message_get_path, (DBusMessage * m), (m))                                                       \
  X(dbus_uint32_t, dbus_message_get_reply_serial, (DBusMessage * m), (m))                                             \
  X(const char*, dbus_message_get_sender, (DBusMessage * m), (m))                                                     \
  X(const char*, dbus_message_get_signature, (DBusMessage * m), (m))                                                  \
  X(int, dbus_message_get_type, (DBusMessage * m), (m))                                                               \
  X(dbus_bool_t, dbus_message_has_sender, (DBusMessage * m, const char* name), (m, name))                             \
  X(dbus_bool_t, dbus_message_has_signature, (DBusMessage * m, const char* signature), (m, signature))                \
  X(dbus_bool_t, dbus_message_is_signal, (DBusMessage * m, const char* iface, const char* name), (m, iface, name))    \
  X(dbus_bool_t, dbus_message_iter_append_basic, (DBusMessageIter * i, int type, const void* value), (i, type, value)) \
  X(dbus_bool_t, dbus_message_iter_close_container, (DBusMessageIter * i, DBusMessageIter * sub), (i, sub))           \
  X(int, dbus_message_iter_get_arg_type, (DBusMessageIter * i), (i))                                                  \
  X(void, dbus_message_iter_get_basic, (DBusMessageIter * i, void* value), (i, value))                                \
  X(dbus_bool_t, dbus_message_iter_init, (DBusMessage * m, DBusMessageIter * i), (m, i))                              \
  X(void, dbus_message_iter_init_append, (DBusMessage * m, DBusMessageIter * i), (m, i))                              \
  X(dbus_bool_t, dbus_message_iter_next, (DBusMessageIter * i), (i))                                                  \
  X(dbus_bool_t, dbus_message_iter_open_container,                                                                    \
    (DBusMessageIter * i, int type, const char* signature, DBusMessageIter* sub), (i, type, signature, sub))          \
  X(void, dbus_message_iter_recurse, (DBusMessageIter * i, DBusMessageIter * sub), (i, sub))                          \
  X(DBusMessage*, dbus_message_new_error, (DBusMessage * to, const char* name, const char* text), (to, name, text))   \
  X(DBusMessage*, dbus_message_new_method_call,                                                                       \
    (const char* dest, const char* path, const char* iface, const char* method), (dest, path, iface, method))         \
  X(DBusMessage*, dbus_message_new_method_return, (DBusMessage * call), (call))                                       \
  X(DBusMessage*, dbus_message_new_signal, (const char* path, const char* iface, const char* name),                  \
    (path, iface, name))                                                                                              \
  X(void, dbus_message_set_auto_start, (DBusMessage * m, dbus_bool_t on), (m, on))                                    \
  X(void, dbus_message_set_no_reply, (DBusMessage * m, dbus_bool_t on), (m, on))                                      \
  X(void, dbus_message_unref, (DBusMessage * m), (m))                                                                 \
  X(dbus_bool_t, dbus_validate_utf8, (const char* text, DBusError* e), (text, e))                                     \
  X(dbus_bool_t, dbus_watch_get_enabled, (DBusWatch * w), (w))                                                        \
  X(unsigned int, dbus_watch_get_flags, (DBusWatch * w), (w))                                                         \
  X(int, dbus_watch_get_unix_fd, (DBusWatch * w), (w))                                                                \
  X(dbus_bool_t, dbus_watch_handle, (DBusWatch * w, unsigned int flags), (w, flags))

namespace {

// Either every pointer is set or every one is null, since Load hands out a filled table only when
// each lookup succeeded. The forwarders rely on this and do not test their own pointer.
struct Functions {
// The type comes from the declaration in dbus.h, so a pointer cannot drift from its function's
// signature. The leading :: names that global function, as the member being declared has the same
// name.
#define QUENLOW_DBUS_POINTER(result, name, params, args) decltype(&::name) name = nullptr;
  QUENLOW_DBUS_FUNCTIONS(QUENLOW_DBUS_POINTER)
#undef QUENLOW_DBUS_POINTER
};

// All null when the library or one of its functions is missing.
Functions Load() {
  // RTLD_NOW resolves the library's own undefined symbols here, so that a broken installation
  // shows as a failed load and not in some later call. RTLD_LOCAL keeps its symbols out of the
  // lookup for libraries loaded afterwards.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  Functions found;
  bool all = true;
// #name turns the entry into the string to look up. Asking through the handle finds the library's
// function, not the forwarder of the same name defined below. Once a lookup fails, `all` is false
// and && skips the rest.
#define QUENLOW_DBUS_FIND(result, name, params, args) \
  all = all && (found.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name))) != nullptr;
  QUENLOW_DBUS_FUNCTIONS(QUENLOW_DBUS_FIND)
#undef QUENLOW_DBUS_FIND
  if (all) return found;
  // Pointers into an unloaded library would dangle, so the table is dropped with it. After a
  // success nothing closes the handle, and the pointers stay valid while the program runs.
  dlclose(library);
  return {};
}

// Every call comes here first, so that a test may call libdbus before anything asked to load it.
const Functions& Library() {
  // Initialised once, even when several threads arrive together. A failure is kept as well: a
  // libdbus installed later is not noticed until the program starts again.
  static const Functions functions = Load();
  return functions;
}

}  // namespace

// One pointer answers for the whole table, which is filled completely or not at all.
bool LoadDBusLibrary() { return Library().dbus_watch_handle != nullptr; }

extern "C" {

// `params` and `args` bring their own parentheses: dbus_connection_close gets the parameter list
// (DBusConnection * c) and passes on (c). Returning a void expression is allowed in C++, so void
// functions need no macro of their own. With C linkage, an entry whose parameters differ from
// those in dbus.h does not compile.
#define QUENLOW_DBUS_FORWARD(result, name, params, args) \
  result name params { return Library().name args; }
QUENLOW_DBUS_FUNCTIONS(QUENLOW_DBUS_FORWARD)
#undef QUENLOW_DBUS_FORWARD

dbus_bool_t dbus_message_append_args(DBusMessage* m, int first, ...) {
  // For a call with (m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID), `first` is the string type
  // and `args` holds &text and the terminator. The caller has to end with DBUS_TYPE_INVALID, as
  // nothing else tells where the list stops. The result is kept in `done` because va_end has to
  // run before the return.
  va_list args;
  va_start(args, first);
  const dbus_bool_t done = Library().dbus_message_append_args_valist(m, first, args);
  va_end(args);
  return done;
}

// Here the variable arguments are addresses the library writes to, such as &name after
// DBUS_TYPE_STRING. A string is not copied out: the pointer is good only while the message lives.
dbus_bool_t dbus_message_get_args(DBusMessage* m, DBusError* e, int first, ...) {
  va_list args;
  va_start(args, first);
  const dbus_bool_t done = Library().dbus_message_get_args_valist(m, e, first, args);
  va_end(args);
  return done;
}
}
