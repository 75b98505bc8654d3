# The service's own MQTT client (`MqttClientService`).
target_sources(vel_mqtt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/client_service.cpp)
