# Installed where a Linux desktop looks for programs, their manual pages, menu entries, metadata and
# icons; the Debian package (`--target package`) holds exactly what is installed.
include(GNUInstallDirs)
install(TARGETS quenlow quenlow-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/quenlow.1 data/quenlow-render.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
# and the faces the window is drawn in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "Quenlow maintainers <maintainers@quenlow.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "size and free space of every drive, C to Z")
set(CPACK_PACKAGE_DESCRIPTION "Quenlow shows the capacity of every drive from C to Z in one small,
fixed-width blue window: for each drive the size and the free space in
megabytes and a gauge of the used share. Linux drives get letters in the
order they were mounted, C being the root filesystem.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-liberation")
include(CPack)
