vel_test(context_service_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/context_service_test.cpp
  LIBS vel_service)
