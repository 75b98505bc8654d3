target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/m20240101_000001_create_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixture.cpp)

# Developer tool: creates a catalogue database (optionally with sample rows).
add_executable(velmaris-dbinit ${CMAKE_CURRENT_LIST_DIR}/tool/main.cpp)
target_link_libraries(velmaris-dbinit PRIVATE vel_service)
target_compile_definitions(velmaris-dbinit PRIVATE VEL_VERSION="${PROJECT_VERSION}")

vel_test(migration_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/migration_test.cpp
  LIBS vel_service)
