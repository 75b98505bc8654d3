target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mock_service.cpp)

vel_test(mock_database_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mock_service_test.cpp
  LIBS vel_service)
