# The context service: the bound MCP HTTP port and the stdio permission.
target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/context_service.cpp)

vel_test(context_service_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/context_service_test.cpp
  LIBS vel_service)
