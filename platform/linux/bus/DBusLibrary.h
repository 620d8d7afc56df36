#pragma once
#include <dbus/dbus.h>

// libdbus is loaded when the accessible tree first looks for a bus, after the window's first
// frame, not when the program starts: it and the libraries it pulls in take as long to load as
// the window takes to open. The program reaches it only through this table of its functions,
// found by dlsym; it defines none of libdbus's own names, so that another user of libdbus in the
// same process (a test, a library the program links) keeps the real ones.

// clang-format off
#define QUENLOW_DBUS_FUNCTIONS(X) \
  X(connection_add_filter) \
  X(connection_close) \
  X(connection_dispatch) \
  X(connection_get_dispatch_status) \
  X(connection_get_is_connected) \
  X(connection_open_private) \
  X(connection_remove_filter) \
  X(connection_send) \
  X(connection_set_exit_on_disconnect) \
  X(connection_set_watch_functions) \
  X(connection_unref) \
  X(error_free) \
  X(error_init) \
  X(message_append_args_valist) \
  X(message_get_args_valist) \
  X(message_get_interface) \
  X(message_get_member) \
  X(message_get_no_reply) \
  X(message_get_path) \
  X(message_get_reply_serial) \
  X(message_get_sender) \
  X(message_get_signature) \
  X(message_get_type) \
  X(message_has_sender) \
  X(message_has_signature) \
  X(message_is_signal) \
  X(message_iter_append_basic) \
  X(message_iter_close_container) \
  X(message_iter_get_arg_type) \
  X(message_iter_get_basic) \
  X(message_iter_init) \
  X(message_iter_init_append) \
  X(message_iter_next) \
  X(message_iter_open_container) \
  X(message_iter_recurse) \
  X(message_new_error) \
  X(message_new_method_call) \
  X(message_new_method_return) \
  X(message_new_signal) \
  X(message_set_auto_start) \
  X(message_set_no_reply) \
  X(message_unref) \
  X(validate_utf8) \
  X(watch_get_enabled) \
  X(watch_get_flags) \
  X(watch_get_unix_fd) \
  X(watch_handle)
// clang-format on

// Each function the program calls, under its libdbus name without the "dbus_".
struct DBusFunctions {
#define QUENLOW_DBUS_MEMBER(name) decltype(&::dbus_##name) name = nullptr;
  QUENLOW_DBUS_FUNCTIONS(QUENLOW_DBUS_MEMBER)
#undef QUENLOW_DBUS_MEMBER

  dbus_bool_t message_append_args(DBusMessage* m, int firstType, ...) const;
  dbus_bool_t message_get_args(DBusMessage* m, DBusError* e, int firstType, ...) const;
};

// The table, loaded on first use (a test may call in before anything asked to load it). Every
// member is null when libdbus is missing or lacks one of them; then nothing may call through it.
const DBusFunctions& DBus();

// Loads libdbus once; false when it is not installed or lacks a function the program calls.
bool LoadDBusLibrary();
