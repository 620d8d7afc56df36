# Installed where a Linux desktop looks for programs, their manual pages, menu entries, metadata and
# icons, with the licence and the changelog; the Debian package (`--target package`) holds exactly
# what is installed.
include(GNUInstallDirs)
set(CPACK_PACKAGE_CONTACT "Quenlow maintainers <maintainers@quenlow.invalid>")
install(TARGETS quenlow quenlow-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (as the package's is) strips as Debian does, leaving no compiler notes behind.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program quenlow quenlow-render)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
")

# Compressed as Debian wants them, the same bytes from the same text (gzip -n keeps no name nor time).
find_program(GZIP gzip REQUIRED)
function(quenlow_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/${source} > ${target}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
endfunction()
quenlow_gzip(data/quenlow.1 doc/quenlow.1.gz)
quenlow_gzip(data/quenlow-render.1 doc/quenlow-render.1.gz)
# A native package's changelog is read in Debian's own form, made here from CHANGELOG.md.
add_custom_command(OUTPUT doc/changelog
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUT=doc/changelog
          "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}" -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake VERBATIM)
add_custom_command(OUTPUT doc/changelog.gz
  COMMAND ${GZIP} -9nc doc/changelog > doc/changelog.gz
  DEPENDS doc/changelog VERBATIM)
add_custom_target(docs ALL DEPENDS doc/quenlow.1.gz doc/quenlow-render.1.gz doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/quenlow.1.gz ${CMAKE_BINARY_DIR}/doc/quenlow-render.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence as a machine-readable Debian copyright file: the copyright line and the text of LICENSE.
file(READ LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" line "${license}")
set(holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" body "${license}")
string(REGEX REPLACE "\n+$" "" body "${body}")
string(REGEX REPLACE "\n\n" "\n.\n" body "${body}")
string(REGEX REPLACE "\n" "\n " body "${body}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quenlow
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
Source: https://github.com/quenlow/quenlow

Files: *
Copyright: ${holders}
License: Expat
 ${body}
")
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES data/quenlow.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/io.github.quenlow.Quenlow.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  add_custom_command(OUTPUT icons/${size}/quenlow.png
    COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}
    COMMAND quenlow-render icon icons/${size}/quenlow.png --size ${size}
    DEPENDS quenlow-render)
  list(APPEND icon_files icons/${size}/quenlow.png)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/quenlow.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${icon_files})

# quenlow_X.Y.Z_amd64.deb; its dependencies are the libraries dpkg-shlibdeps finds in the binaries,
# libdbus, which the program opens at run time for its accessible tree, and the faces the window is
# drawn in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "size and free space of every drive, C to Z")
set(CPACK_PACKAGE_DESCRIPTION "Quenlow shows the capacity of every drive from C to Z in one small,
fixed-width blue window: for each drive the size and the free space in
megabytes and a gauge of the used share. Linux drives get letters in the
order they were mounted, C being the root filesystem.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so not found by shlibdeps: libdbus always, the Wayland libraries on Wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libdbus-1-3, libwayland-client0, libwayland-cursor0, libxkbcommon0, libdecor-0-0, fonts-wine, fonts-liberation")
# The faces names in other scripts are drawn from, where the classic face lacks a character.
# libdecor's plugin that draws the window's frame where the Wayland compositor draws none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, fonts-wqy-microhei | fonts-droid-fallback, fonts-symbola, libdecor-0-plugin-1-cairo")
include(CPack)
