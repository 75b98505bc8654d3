# The MQTT 3.1.1 codec: packets, wire form, incremental decoder, topic rules.
target_sources(vel_mqtt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/packets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic.cpp)
target_link_libraries(vel_mqtt PUBLIC fmt::fmt)

vel_test(mqtt_codec_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../../tests/codec_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/../../tests/topic_test.cpp
  LIBS vel_mqtt)
