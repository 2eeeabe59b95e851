# Building for the browser with Debian's Emscripten: its own platform file, plus
# the prefix scripts/build-web-libs.sh installs the libraries into
# (AFTERGLOW_WEB_LIBS). emcc reads its settings from EM_CONFIG, the file
# scripts/emscripten-config.sh prints (a writable cache; Debian's is read-only).
if(NOT DEFINED ENV{EM_CONFIG})
  message(FATAL_ERROR "Set EM_CONFIG to the file scripts/emscripten-config.sh prints")
endif()
# Emscripten's CMake checks run their tests (type sizes, say) under node. Its
# loader fetches the .wasm whenever fetch exists, and node's fetch takes no
# file paths: without it the loader reads the file.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch CACHE STRING
    "Runs the tests of configure checks")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(DEFINED ENV{AFTERGLOW_WEB_LIBS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{AFTERGLOW_WEB_LIBS})
endif()
