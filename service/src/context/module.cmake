vel_test(context_record_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/context_test.cpp
  LIBS vel_service)
