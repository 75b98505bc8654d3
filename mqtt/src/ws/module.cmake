# The WebSocket byte-stream adapter (frames on the socket, upgrade through Beast).
target_sources(vel_mqtt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ws_stream.cpp)
target_link_libraries(vel_mqtt PUBLIC vel_beast)

vel_test(mqtt_ws_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../tests/ws_stream_test.cpp
  LIBS vel_mqtt vel_beast)
