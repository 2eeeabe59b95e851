# afterglow.exe in the Windows zip (make windows) imports only Windows' own DLLs:
# the check the Windows build fails on, run on the zip itself. Included from
# tests/e2e/CMakeLists.txt.
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(MINGW_OBJDUMP)
  set(zip ${PROJECT_SOURCE_DIR}/dist/afterglow-windows-x64.zip)
  add_test(NAME windows.imports
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/download_ready.sh windows ${zip} --
                   ${CMAKE_COMMAND} -DZIP=${zip} -DOBJDUMP=${MINGW_OBJDUMP}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_windows_imports.cmake)
  set_tests_properties(windows.imports PROPERTIES LABELS windows SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
