target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/converters.cpp)

vel_test(erp_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/erp_test.cpp
  LIBS vel_service)
