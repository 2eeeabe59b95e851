# The libraries of the web build, from the prefix scripts/build-web-libs.sh
# fills (AFTERGLOW_WEB_LIBS, also read by the toolchain file). Everything links
# statically into the WebAssembly module, so the targets carry the pkg-config
# "static" flags, under the names the Linux build gives them.
if(NOT DEFINED ENV{AFTERGLOW_WEB_LIBS})
  message(FATAL_ERROR "Set AFTERGLOW_WEB_LIBS to the prefix scripts/build-web-libs.sh prints")
endif()
# Only the prefix's own pkg-config files: the build machine's would bring in
# its native headers (and Emscripten's sysroot has an SDL 1 sdl.pc).
set(ENV{PKG_CONFIG_LIBDIR} "$ENV{AFTERGLOW_WEB_LIBS}/lib/pkgconfig")

include(${CMAKE_CURRENT_LIST_DIR}/static_libraries.cmake)

static_library_target(PNG libpng)
static_library_target(VORBISFILE vorbisfile)
set(OGG_VORBIS_LIBS PkgConfig::VORBISFILE)

# No SDL: the page draws, keeps time and reads keys through Emscripten's own
# HTML5 and WebGL interfaces. Emscripten's SDL 1 stays out too: by default it
# puts its headers on the include path and its JavaScript into the link.
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)

# GL comes with Emscripten itself (its libGL, chosen by the program's link
# flags such as -sLEGACY_GL_EMULATION and -sMAX_WEBGL_VERSION).
add_library(PkgConfig::OPENGL INTERFACE IMPORTED)
