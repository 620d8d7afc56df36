# The Windows build: one static quenlow.exe, with no X11, FreeType, fontconfig or libpng.
# Included by the top CMakeLists.txt when cross-building with cmake/mingw-w64.cmake.

enable_language(RC)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
add_link_options(-Wl,--gc-sections)
add_compile_options(-ffunction-sections -fdata-sections)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "${CMAKE_EXE_LINKER_FLAGS_RELEASE} -s")

quenlow_layer(quenlow_survey   DIRS survey)
quenlow_layer(quenlow_gfx      DIRS gfx EXCLUDE "/Png\\.cpp$" "/FreeType[^/]*\\.cpp$")
# TCanvas draws text with GDI's font engine: Win32 code, so it lives in platform/win32, but it
# links with gfx, which calls it.
target_sources(quenlow_gfx PRIVATE ${CMAKE_SOURCE_DIR}/platform/win32/GdiFontEngine.cpp)
target_link_libraries(quenlow_gfx PUBLIC gdi32)
quenlow_layer(quenlow_ui       DIRS ui LIBS quenlow_gfx)
# MSAA: oleacc and the COM libraries are the system's own DLLs. uuid comes before oleacc, which
# defines IID_IAccessible too.
set(msaa_libs uuid oleacc oleaut32 ole32)
quenlow_layer(quenlow_platform DIRS platform platform/headless platform/win32 EXCLUDE "/GdiFontEngine\\.cpp$"
              LIBS quenlow_ui quenlow_survey Threads::Threads mpr shell32 ${msaa_libs})
quenlow_layer(quenlow_controls DIRS controls LIBS quenlow_ui)
quenlow_layer(quenlow_app      DIRS app LIBS quenlow_controls quenlow_platform quenlow_survey)

# The icon is drawn by the Linux quenlow-render: QUENLOW_HOST_RENDER names one built already (test.sh
# takes build/release's); otherwise it is built here for the host from the same sources.
set(QUENLOW_HOST_RENDER "" CACHE FILEPATH "A Linux quenlow-render that draws the icon")
if(QUENLOW_HOST_RENDER)
  set(host_render ${QUENLOW_HOST_RENDER})
  set(host_render_target)
else()
  include(ExternalProject)
  set(host_render ${CMAKE_BINARY_DIR}/host/quenlow-render)
  set(host_render_target host_render)
  ExternalProject_Add(host_render
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/host
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUENLOW_TESTS=OFF -DQUENLOW_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target quenlow-render
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_render}
    INSTALL_COMMAND "")
endif()

find_program(ICOTOOL icotool REQUIRED)
set(icon ${CMAKE_BINARY_DIR}/icon)
# Windows reads the 256 px picture as PNG inside the .ico; the small ones stay bitmaps.
add_custom_command(OUTPUT ${icon}/quenlow.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon}
  COMMAND ${host_render} icon ${icon}/16.png --size 16
  COMMAND ${host_render} icon ${icon}/32.png --size 32
  COMMAND ${host_render} icon ${icon}/48.png --size 48
  COMMAND ${host_render} icon ${icon}/256.png --size 256
  COMMAND ${ICOTOOL} -c -o ${icon}/quenlow.ico ${icon}/16.png ${icon}/32.png ${icon}/48.png --raw=${icon}/256.png
  DEPENDS ${host_render_target} ${host_render})

# Version information and manifest take the version from project() above.
configure_file(data/windows/quenlow.manifest.in quenlow.manifest @ONLY)
configure_file(data/windows/quenlow.rc.in quenlow.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/quenlow.rc PROPERTIES
  OBJECT_DEPENDS "${icon}/quenlow.ico;${CMAKE_BINARY_DIR}/quenlow.manifest")

add_executable(quenlow WIN32 app/main.cpp ${CMAKE_BINARY_DIR}/quenlow.rc)
target_link_libraries(quenlow PRIVATE quenlow_app)

# What users download: the program and a word on it, in a zip, with nothing to install.
set(zip quenlow-${PROJECT_VERSION}-windows-x86_64.zip)
set(zip_files quenlow.exe README.txt)
configure_file(data/windows/README.txt.in zip/README.txt @ONLY NEWLINE_STYLE WIN32)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${zip}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quenlow> ${CMAKE_BINARY_DIR}/zip/quenlow.exe
  COMMAND ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${zip} --format=zip ${zip_files}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip
  DEPENDS quenlow ${CMAKE_BINARY_DIR}/zip/README.txt)
add_custom_target(zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${zip})

if(QUENLOW_TESTS)
  enable_testing()
  add_subdirectory(tests)
  # The zip holds exactly its two files, at its top.
  string(REPLACE ";" "\n" listing "${zip_files}")
  add_test(NAME zip_contents COMMAND ${CMAKE_COMMAND} -E tar tf ${CMAKE_BINARY_DIR}/${zip})
  set_tests_properties(zip_contents PROPERTIES PASS_REGULAR_EXPRESSION "^${listing}\n$")
endif()
if(QUENLOW_BENCH)
  add_subdirectory(bench)
endif()
