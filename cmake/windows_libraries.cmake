# The libraries of the Windows build, from the prefix scripts/build-windows-libs.sh
# fills (AFTERGLOW_MINGW_LIBS, read by the toolchain file) and zlib from the
# toolchain's tree. Everything links statically, so the targets carry the
# pkg-config "static" flags, under the names the Linux build gives them.
if(NOT DEFINED ENV{AFTERGLOW_MINGW_LIBS})
  message(FATAL_ERROR "Set AFTERGLOW_MINGW_LIBS to the prefix scripts/build-windows-libs.sh prints")
endif()
set(ENV{PKG_CONFIG_LIBDIR}
    "$ENV{AFTERGLOW_MINGW_LIBS}/lib/pkgconfig:/usr/${MINGW_TRIPLET}/lib/pkgconfig")

# SDL's own WinMain wrapper (SDL2main, with main renamed to SDL_main) is left
# out: mingw-w64 starts a plain main() in a GUI program too, and main.cpp stays
# free of SDL.
set(DROPPED_FLAGS -lSDL2main -Dmain=SDL_main)

include(${CMAKE_CURRENT_LIST_DIR}/static_libraries.cmake)

static_library_target(PNG libpng)
# -mwindows among SDL's flags: a GUI program, no console window.
static_library_target(SDL2 sdl2)
static_library_target(VORBISFILE vorbisfile)
set(OGG_VORBIS_LIBS PkgConfig::VORBISFILE)

# opengl32 exports GL 1.1 only; the rest is loaded from the context at run time.
add_library(PkgConfig::OPENGL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::OPENGL INTERFACE opengl32)

# windows.h without its min/max macros, which would break std::min.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
# The C and C++ runtimes and winpthread go into the executable: nothing to install.
add_link_options(-static)
