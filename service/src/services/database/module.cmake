target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/database_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query_engine.cpp)

vel_test(database_service_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/lookup_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/search_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/association_test.cpp
  LIBS vel_service)
