# The embedded MQTT broker and its service.
target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/broker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mqttd_service.cpp)
target_link_libraries(vel_service PUBLIC vel_beast)
