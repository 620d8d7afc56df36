#pragma once
// Include this (or WaylandProtocols.h), never wayland-client.h: the program calls libwayland-client,
// libwayland-cursor and libxkbcommon through tables of their functions, filled by dlsym once a
// compositor is chosen, so that on X11 none of them is loaded. After this header each of their
// functions the program uses names the table's entry: wl_display_connect(name) calls through it.
#include <wayland-client-core.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

// clang-format off
#define QUENLOW_WAYLAND_CLIENT_FUNCTIONS(X) \
  X(wl_display_cancel_read) \
  X(wl_display_connect) \
  X(wl_display_disconnect) \
  X(wl_display_dispatch) \
  X(wl_display_dispatch_pending) \
  X(wl_display_flush) \
  X(wl_display_get_error) \
  X(wl_display_get_fd) \
  X(wl_display_prepare_read) \
  X(wl_display_read_events) \
  X(wl_display_roundtrip) \
  X(wl_proxy_add_listener) \
  X(wl_proxy_destroy) \
  X(wl_proxy_get_user_data) \
  X(wl_proxy_get_version) \
  X(wl_proxy_marshal_flags) \
  X(wl_proxy_set_user_data)

#define QUENLOW_WAYLAND_CURSOR_FUNCTIONS(X) \
  X(wl_cursor_image_get_buffer) \
  X(wl_cursor_theme_destroy) \
  X(wl_cursor_theme_get_cursor) \
  X(wl_cursor_theme_load)

#define QUENLOW_XKB_FUNCTIONS(X) \
  X(xkb_context_new) \
  X(xkb_context_unref) \
  X(xkb_keymap_key_repeats) \
  X(xkb_keymap_new_from_string) \
  X(xkb_keymap_unref) \
  X(xkb_keysym_get_name) \
  X(xkb_state_key_get_one_sym) \
  X(xkb_state_key_get_utf8) \
  X(xkb_state_new) \
  X(xkb_state_serialize_mods) \
  X(xkb_state_unref) \
  X(xkb_state_update_mask)

#define QUENLOW_WAYLAND_FUNCTIONS(X) \
  QUENLOW_WAYLAND_CLIENT_FUNCTIONS(X) QUENLOW_WAYLAND_CURSOR_FUNCTIONS(X) QUENLOW_XKB_FUNCTIONS(X)
// clang-format on

struct WaylandFunctions {
#define QUENLOW_WAYLAND_MEMBER(name) decltype(&::name) name = nullptr;
  QUENLOW_WAYLAND_FUNCTIONS(QUENLOW_WAYLAND_MEMBER)
#undef QUENLOW_WAYLAND_MEMBER
};

// The table, loaded on first use; every member is null when a library is missing or lacks one of
// the functions, and then nothing may call through it.
const WaylandFunctions& Wayland();

// Loads the libraries once; false, with `error` naming the one missing, when they cannot be.
bool LoadWaylandLibraries(const char** error = nullptr);

#ifndef QUENLOW_WAYLAND_LIBRARY_ITSELF
#define QUENLOW_WAYLAND_REDIRECT(name) (*Wayland().name)
#define wl_display_cancel_read QUENLOW_WAYLAND_REDIRECT(wl_display_cancel_read)
#define wl_display_connect QUENLOW_WAYLAND_REDIRECT(wl_display_connect)
#define wl_display_disconnect QUENLOW_WAYLAND_REDIRECT(wl_display_disconnect)
#define wl_display_dispatch QUENLOW_WAYLAND_REDIRECT(wl_display_dispatch)
#define wl_display_dispatch_pending QUENLOW_WAYLAND_REDIRECT(wl_display_dispatch_pending)
#define wl_display_flush QUENLOW_WAYLAND_REDIRECT(wl_display_flush)
#define wl_display_get_error QUENLOW_WAYLAND_REDIRECT(wl_display_get_error)
#define wl_display_get_fd QUENLOW_WAYLAND_REDIRECT(wl_display_get_fd)
#define wl_display_prepare_read QUENLOW_WAYLAND_REDIRECT(wl_display_prepare_read)
#define wl_display_read_events QUENLOW_WAYLAND_REDIRECT(wl_display_read_events)
#define wl_display_roundtrip QUENLOW_WAYLAND_REDIRECT(wl_display_roundtrip)
#define wl_proxy_add_listener QUENLOW_WAYLAND_REDIRECT(wl_proxy_add_listener)
#define wl_proxy_destroy QUENLOW_WAYLAND_REDIRECT(wl_proxy_destroy)
#define wl_proxy_get_user_data QUENLOW_WAYLAND_REDIRECT(wl_proxy_get_user_data)
#define wl_proxy_get_version QUENLOW_WAYLAND_REDIRECT(wl_proxy_get_version)
#define wl_proxy_marshal_flags QUENLOW_WAYLAND_REDIRECT(wl_proxy_marshal_flags)
#define wl_proxy_set_user_data QUENLOW_WAYLAND_REDIRECT(wl_proxy_set_user_data)
#define wl_cursor_image_get_buffer QUENLOW_WAYLAND_REDIRECT(wl_cursor_image_get_buffer)
#define wl_cursor_theme_destroy QUENLOW_WAYLAND_REDIRECT(wl_cursor_theme_destroy)
#define wl_cursor_theme_get_cursor QUENLOW_WAYLAND_REDIRECT(wl_cursor_theme_get_cursor)
#define wl_cursor_theme_load QUENLOW_WAYLAND_REDIRECT(wl_cursor_theme_load)
#define xkb_context_new QUENLOW_WAYLAND_REDIRECT(xkb_context_new)
#define xkb_context_unref QUENLOW_WAYLAND_REDIRECT(xkb_context_unref)
#define xkb_keymap_key_repeats QUENLOW_WAYLAND_REDIRECT(xkb_keymap_key_repeats)
#define xkb_keymap_new_from_string QUENLOW_WAYLAND_REDIRECT(xkb_keymap_new_from_string)
#define xkb_keymap_unref QUENLOW_WAYLAND_REDIRECT(xkb_keymap_unref)
#define xkb_keysym_get_name QUENLOW_WAYLAND_REDIRECT(xkb_keysym_get_name)
#define xkb_state_key_get_one_sym QUENLOW_WAYLAND_REDIRECT(xkb_state_key_get_one_sym)
#define xkb_state_key_get_utf8 QUENLOW_WAYLAND_REDIRECT(xkb_state_key_get_utf8)
#define xkb_state_new QUENLOW_WAYLAND_REDIRECT(xkb_state_new)
#define xkb_state_serialize_mods QUENLOW_WAYLAND_REDIRECT(xkb_state_serialize_mods)
#define xkb_state_unref QUENLOW_WAYLAND_REDIRECT(xkb_state_unref)
#define xkb_state_update_mask QUENLOW_WAYLAND_REDIRECT(xkb_state_update_mask)
#endif
