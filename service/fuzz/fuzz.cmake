# The broker's session machine fuzzed (see vel_fuzz_target in cmake/velmaris.cmake): arbitrary bytes
# as the traffic of four connections on one machine, through the codec (session_machine_fuzz.cpp
# tells the input's form).  The seeds are packet sequences written by make_seeds.py; the
# dictionary holds the packets' fixed headers and the protocol's strings.
set(vel_mqttd ${CMAKE_CURRENT_SOURCE_DIR}/src/services/mqttd)
set(vel_mqtt_codec ${PROJECT_SOURCE_DIR}/mqtt/src/codec)
file(GLOB vel_mqttd_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/*.bin)
vel_fuzz_target(NAME mqttd_session_fuzzer TEST MqttdSessionMachineFuzz.ShortRun
  SOURCES fuzz/session_machine_fuzz.cpp ${vel_mqttd}/session_machine.cpp ${vel_mqttd}/retained_store.cpp
          ${vel_mqtt_codec}/packets.cpp ${vel_mqtt_codec}/encode.cpp ${vel_mqtt_codec}/decode.cpp
          ${vel_mqtt_codec}/topic.cpp ${PROJECT_SOURCE_DIR}/base/src/log.cpp ${PROJECT_SOURCE_DIR}/base/src/heap.cpp ${PROJECT_SOURCE_DIR}/base/src/utf8.cpp
  INCLUDES src ${PROJECT_SOURCE_DIR}/mqtt/include ${PROJECT_SOURCE_DIR}/base/include
  LIBS -lfmt
  SEEDS ${vel_mqttd_fuzz_seeds}
  RUN_ARGS -runs=60000 -max_total_time=30 -max_len=4096 -rss_limit_mb=1024 -seed=1
           -dict=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/mqtt.dict)
