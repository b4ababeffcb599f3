include_guard(GLOBAL)

# Tests that open SDL's video: like client_add_test (one environment entry only: discovered
# tests take a single one), with the leak checker told about the system libraries'
# process-long blocks. They need a display (the test script provides
# Xvfb) and skip themselves without DISPLAY.
function(win_add_display_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  client_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS display
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/win/lsan.supp")
endfunction()

