target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/container.cpp)

vel_test(container_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/container_test.cpp
  LIBS vel_service)
