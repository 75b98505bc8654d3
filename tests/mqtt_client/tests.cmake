# The MQTT client engine and the service's own client against brokers: a scripted broker made of
# the codec and the WebSocket adapter (on 127.0.0.1, and on ::1), the embedded broker, and
# Debian's mosquitto.
add_library(vel_mqtt_client_testsupport STATIC ${CMAKE_CURRENT_LIST_DIR}/support.cpp)
target_link_libraries(vel_mqtt_client_testsupport PUBLIC vel_mqtt GTest::gtest)

vel_test(mqtt_client_engine_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_test.cpp ${CMAKE_CURRENT_LIST_DIR}/client_errors_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ipv6_test.cpp
  LIBS vel_mqtt_client_testsupport vel_mqtt)

vel_test(mqtt_client_service_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_service_test.cpp
  LIBS vel_mqtt_client_testsupport vel_mqtt)

vel_test(mqtt_client_mosquitto_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mosquitto_test.cpp
  LIBS vel_mqtt_client_testsupport vel_mqtt vel_testproc)

vel_test(mqtt_client_embedded_broker_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/embedded_broker_test.cpp
  LIBS vel_mqtt_client_testsupport vel_service)
