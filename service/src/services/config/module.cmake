target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/telemetry_config.cpp)

vel_test(config_service_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/config_service_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/telemetry_config_test.cpp
  LIBS vel_service)
