# The libraries of the Linux download, from the prefix scripts/build-linux-libs.sh
# fills (AFTERGLOW_LINUX_LIBS) inside a Debian 11 root: SDL2, libpng, zlib,
# libogg and libvorbis link statically, and so do the C++ runtime and libgcc,
# so the executable needs only the C library. SDL loads the X11, Wayland, ALSA
# and PulseAudio libraries when it starts, and the GL entry points come from
# the context through SDL's loader: no GL library is linked.
set(ENV{PKG_CONFIG_LIBDIR} "${AFTERGLOW_LINUX_LIBS}/lib/pkgconfig")

include(${CMAKE_CURRENT_LIST_DIR}/static_libraries.cmake)

static_library_target(PNG libpng)
static_library_target(SDL2 sdl2)
static_library_target(VORBISFILE vorbisfile)
set(OGG_VORBIS_LIBS PkgConfig::VORBISFILE)

set(AFTERGLOW_GL_FROM_LOADER ON CACHE BOOL "" FORCE)
add_link_options(-static-libstdc++ -static-libgcc)
