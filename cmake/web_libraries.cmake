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
static_library_target(SDL2 sdl2)
# Emscripten's own SDL stays out: by default it puts its SDL 1 headers on the
# include path and its SDL 1 JavaScript into the link.
target_compile_options(PkgConfig::SDL2 INTERFACE -sUSE_SDL=0)
# SDL's audio code calls two JavaScript helpers of Emscripten's that only its
# SDL 2 port would ask for. Their names start with '$', which no shell quoting
# survives, so they go through a file, one a line.
set(SDL2_JS_FUNCTIONS ${CMAKE_BINARY_DIR}/sdl2_js_functions.txt)
file(WRITE ${SDL2_JS_FUNCTIONS} "$autoResumeAudioContext\n$dynCall\n")
target_link_options(PkgConfig::SDL2 INTERFACE -sUSE_SDL=0
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SDL2_JS_FUNCTIONS})
static_library_target(VORBISFILE vorbisfile)
set(OGG_VORBIS_LIBS PkgConfig::VORBISFILE)

# GL comes with Emscripten itself (its libGL, chosen by the program's link
# flags such as -sLEGACY_GL_EMULATION and -sMAX_WEBGL_VERSION).
add_library(PkgConfig::OPENGL INTERFACE IMPORTED)
