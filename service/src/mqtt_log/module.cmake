# The MQTT traffic logger.
target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mqtt_log_service.cpp)

vel_test(mqtt_log_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/log_line_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/logger_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/logger_broker_test.cpp
  LIBS vel_service vel_beast)
target_include_directories(mqtt_log_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../tests/mqttd)
