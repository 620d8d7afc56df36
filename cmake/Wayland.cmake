# The Wayland backend (platform/wayland/). libwayland-client, libwayland-cursor, libxkbcommon and libdecor are
# opened at run time, once a compositor is chosen (platform/wayland/WaylandLibrary.h), so that the
# program on X11 loads none of them: only their headers are used here. The protocols' code is made
# by wayland-scanner from the system's protocol files.
pkg_check_modules(WAYLAND REQUIRED wayland-client wayland-cursor xkbcommon libdecor-0)
pkg_get_variable(WAYLAND_CORE_DIR wayland-scanner pkgdatadir)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)

set(wayland_generated ${CMAKE_BINARY_DIR}/wayland-protocols)
set(wayland_protocols
  ${WAYLAND_CORE_DIR}/wayland.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)
set(wayland_sources)
foreach(xml IN LISTS wayland_protocols)
  get_filename_component(name ${xml} NAME_WE)
  set(header ${wayland_generated}/${name}-client-protocol.h)
  set(code ${wayland_generated}/${name}-protocol.c)
  if(name STREQUAL "wayland")
    # The core protocol's header is the system's (wayland-client.h); only its interfaces are made
    # here, as the library that would define them is not linked.
    add_custom_command(OUTPUT ${code}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml} VERBATIM)
  else()
    add_custom_command(OUTPUT ${header} ${code}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml} VERBATIM)
    list(APPEND wayland_sources ${header})
  endif()
  list(APPEND wayland_sources ${code})
endforeach()
file(MAKE_DIRECTORY ${wayland_generated})
set_source_files_properties(${wayland_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                            COMPILE_OPTIONS "-w")

quenlow_layer(quenlow_wayland DIRS platform/wayland LIBS quenlow_desktop ${CMAKE_DL_LIBS})
target_sources(quenlow_wayland PRIVATE ${wayland_sources})
# It alone sees the libraries' own names, which every other file of the backend calls through it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/wayland/WaylandLibrary.cpp PROPERTIES
                            SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(quenlow_wayland PUBLIC ${wayland_generated} ${WAYLAND_INCLUDE_DIRS})
