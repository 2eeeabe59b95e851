# Tests of the generated pictures and music; included from tests/CMakeLists.txt.
add_executable(assets_test ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp)
target_link_libraries(assets_test PRIVATE media afterglow_loudness GTest::gtest_main)
# The determinism test runs the generator itself.
target_compile_definitions(assets_test PRIVATE
  AFTERGLOW_ASSETS_EXE="$<TARGET_FILE:afterglow-assets>")
add_dependencies(assets_test assets afterglow-assets)
gtest_discover_tests(assets_test WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
                     DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
