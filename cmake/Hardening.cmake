# The Linux release build is the one the Debian package holds, so it is built with the hardening
# Debian builds its packages with (dpkg-buildflags: stack protector, fortified functions, read-only
# relocations bound at start). Its -O2 and -g are left out: CMake's release flags choose those.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the release build goes without Debian's hardening")
  return()
endif()
foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-g$|^-O[0-9s]?$|prefix-map=")
  if(kind STREQUAL CFLAGS)
    list(TRANSFORM flags PREPEND "$<$<COMPILE_LANGUAGE:C>:")
    list(TRANSFORM flags APPEND ">")
  elseif(kind STREQUAL CXXFLAGS)
    list(TRANSFORM flags PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM flags APPEND ">")
  endif()
  if(kind STREQUAL LDFLAGS)
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
endforeach()
