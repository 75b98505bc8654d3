target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sqlite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_behind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager.cpp)

vel_test(database_manager_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/manager_test.cpp
  LIBS vel_service)

# Installs the process-wide log routing: ctest runs each of its tests in its own process.
vel_test(sqlite_error_log_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/sqlite_error_log_test.cpp
  LIBS vel_service vel_telemetry_testing_support)

vel_test(write_behind_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/write_behind_test.cpp
  LIBS vel_service)

# The sqlite3 shell, another program, changes the catalogue under the pool's mapping.
vel_test(database_mapping_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mmap_peer_test.cpp
  LIBS vel_service)

vel_test(sqlite_heap_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/sqlite_heap_test.cpp
  LIBS vel_service vel_telemetry_testing_support)
