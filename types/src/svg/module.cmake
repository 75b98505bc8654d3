# svg: the SVG records, their value types and the SVG text routines.  Each source compiles the
# readers and printers of a few records once (see VEL_JSON_INSTANTIATE).
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
target_sources(vel_types PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/value_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/marker_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pattern_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_profile_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/namedview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_entries.cpp)
target_link_libraries(vel_types PRIVATE PkgConfig::PCRE2)
vel_test(types_svg_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/value_types_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/elements_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/io_test.cpp
  LIBS vel_types)
