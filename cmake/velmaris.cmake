# The sanitizer build leaves out the record-family tests of types/: they exercise declarations over
# the record layer, whose own tests run sanitized, as do the fuzz targets that read records.  It
# keeps the tests of the hand-written code there (memory mapping, text scans, recursion).
set(VEL_SANITIZED_TYPES_TESTS
    types_rte_types_tests types_field_name_scan_tests types_hmi_view_builder_tests types_error_tests
    types_error_first_use_tests types_svg_io_tests)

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
  if(VEL_SANITIZE AND name MATCHES "^types_" AND NOT name IN_LIST VEL_SANITIZED_TYPES_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
