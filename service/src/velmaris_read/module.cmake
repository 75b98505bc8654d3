# velmaris-read: reads any record of the type library from JSON and prints it (a developer tool,
# built at build/service/velmaris-read beside the service).
add_library(vel_read_registry STATIC ${CMAKE_CURRENT_LIST_DIR}/registry.cpp)
target_include_directories(vel_read_registry PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(vel_read_registry PUBLIC vel_types vel_telemetry_read_entries)

add_executable(velmaris-read ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(velmaris-read PRIVATE vel_read_registry)
# The tool takes every object of the libraries that hold the families' entry functions, so two
# families that define one function name fail the link ("multiple definition") instead of one of
# them silently dropping out of the tool.
set_property(TARGET velmaris-read PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,vel_types,vel_telemetry_read_entries")

vel_test(read_registry_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/registry_test.cpp
  LIBS vel_read_registry)
