# Real MQTT peers against the embedded broker started through MqttdService.
vel_test(mqtt_broker_peer_tests LABEL peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/peer_test.cpp
  LIBS vel_service vel_testproc)
if(TARGET mqtt_broker_peer_tests)
  target_compile_definitions(mqtt_broker_peer_tests PRIVATE PEER_SCRIPT_DIR="${CMAKE_CURRENT_LIST_DIR}")
endif()
