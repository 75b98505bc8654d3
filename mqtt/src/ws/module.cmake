# The WebSocket frame codec (bytes to frames, no I/O), the handshake keys, and the byte-stream
# adapter over them (frames on the socket, upgrade through Beast).
target_sources(vel_mqtt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handshake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ws_stream.cpp)
target_link_libraries(vel_mqtt PUBLIC vel_beast)

vel_test(mqtt_ws_frame_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../tests/ws_frame_test.cpp
  LIBS vel_mqtt)

vel_test(mqtt_ws_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../tests/ws_stream_test.cpp
  LIBS vel_mqtt vel_beast)
