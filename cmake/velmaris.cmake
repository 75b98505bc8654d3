# vel_test(<name> LABEL <unit|process|peer> SOURCES ... LIBS ...)
# One gtest executable; each test case becomes a ctest entry carrying the label.
function(vel_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(VEL_UNIT_ONLY AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  # The sanitizer build links the type library unchecked (see types/CMakeLists.txt): its own tests
  # run in the main build only.
  if(VEL_SANITIZE AND name MATCHES "^types_")
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
