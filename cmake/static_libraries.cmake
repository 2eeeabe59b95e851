# Imported targets for libraries linked statically from a prefix of their own
# (the Windows and web builds), under the names the Linux build gives them: the
# targets carry pkg-config's "static" flags. Flags listed in DROPPED_FLAGS are
# left out.
find_package(PkgConfig REQUIRED)

function(static_library_target target module)
  pkg_check_modules(${target}_STATIC REQUIRED ${module})
  set(cflags ${${target}_STATIC_STATIC_CFLAGS_OTHER})
  set(ldflags ${${target}_STATIC_STATIC_LDFLAGS})
  if(DROPPED_FLAGS)
    list(REMOVE_ITEM cflags ${DROPPED_FLAGS})
    list(REMOVE_ITEM ldflags ${DROPPED_FLAGS})
  endif()
  add_library(PkgConfig::${target} INTERFACE IMPORTED)
  target_include_directories(PkgConfig::${target} INTERFACE ${${target}_STATIC_STATIC_INCLUDE_DIRS})
  target_compile_options(PkgConfig::${target} INTERFACE ${cflags})
  target_link_libraries(PkgConfig::${target} INTERFACE ${ldflags})
endfunction()
