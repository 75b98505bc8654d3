# The embedded MQTT broker and its service.
target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/broker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retained_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mqttd_service.cpp)
target_link_libraries(vel_service PUBLIC vel_beast)

vel_test(mqttd_broker_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../../tests/mqttd/broker_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../../../tests/mqttd/mqttd_service_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../../../tests/mqttd/session_machine_test.cpp
  LIBS vel_service vel_beast)
