#pragma once
// libdecor draws a frame for a window where the compositor offers none (GNOME). Like the other
// Wayland libraries it is opened at run time, and only where it is needed; without it the window
// has no frame there, but works.
#include "platform/wayland/WaylandProtocols.h"

#include <libdecor.h>

// clang-format off
#define QUENLOW_LIBDECOR_FUNCTIONS(X) \
  X(libdecor_configuration_get_content_size) \
  X(libdecor_decorate) \
  X(libdecor_frame_commit) \
  X(libdecor_frame_get_xdg_toplevel) \
  X(libdecor_frame_map) \
  X(libdecor_frame_set_app_id) \
  X(libdecor_frame_set_max_content_size) \
  X(libdecor_frame_set_min_content_size) \
  X(libdecor_frame_set_title) \
  X(libdecor_frame_unref) \
  X(libdecor_frame_unset_capabilities) \
  X(libdecor_new) \
  X(libdecor_state_free) \
  X(libdecor_state_new) \
  X(libdecor_unref)
// clang-format on

struct LibdecorFunctions {
#define QUENLOW_LIBDECOR_MEMBER(name) decltype(&::name) name = nullptr;
  QUENLOW_LIBDECOR_FUNCTIONS(QUENLOW_LIBDECOR_MEMBER)
#undef QUENLOW_LIBDECOR_MEMBER
};

// The table, loaded on first use; every member is null when libdecor is missing or lacks one.
const LibdecorFunctions& Libdecor();
inline bool HaveLibdecor() { return Libdecor().libdecor_new != nullptr; }

#ifndef QUENLOW_WAYLAND_LIBRARY_ITSELF
#define libdecor_configuration_get_content_size QUENLOW_LIBDECOR_REDIRECT(libdecor_configuration_get_content_size)
#define libdecor_decorate QUENLOW_LIBDECOR_REDIRECT(libdecor_decorate)
#define libdecor_frame_commit QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_commit)
#define libdecor_frame_get_xdg_toplevel QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_get_xdg_toplevel)
#define libdecor_frame_map QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_map)
#define libdecor_frame_set_app_id QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_set_app_id)
#define libdecor_frame_set_max_content_size QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_set_max_content_size)
#define libdecor_frame_set_min_content_size QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_set_min_content_size)
#define libdecor_frame_set_title QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_set_title)
#define libdecor_frame_unref QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_unref)
#define libdecor_frame_unset_capabilities QUENLOW_LIBDECOR_REDIRECT(libdecor_frame_unset_capabilities)
#define libdecor_new QUENLOW_LIBDECOR_REDIRECT(libdecor_new)
#define libdecor_state_free QUENLOW_LIBDECOR_REDIRECT(libdecor_state_free)
#define libdecor_state_new QUENLOW_LIBDECOR_REDIRECT(libdecor_state_new)
#define libdecor_unref QUENLOW_LIBDECOR_REDIRECT(libdecor_unref)
#define QUENLOW_LIBDECOR_REDIRECT(name) (*Libdecor().name)
#endif
