target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sqlite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manager.cpp)

vel_test(database_manager_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/manager_test.cpp
  LIBS vel_service)
