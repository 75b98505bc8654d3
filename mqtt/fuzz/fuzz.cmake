# The codec and the WebSocket frame reader fuzzed (see vel_fuzz_target in cmake/velmaris.cmake):
#   mqtt_codec_fuzzer     the decoder, the encoder and the topic rules
#   mqtt_ws_frame_fuzzer  the frame reader and writer
vel_fuzz_target(NAME mqtt_codec_fuzzer TEST MqttCodecFuzz.ShortRun
  SOURCES fuzz/codec_fuzz.cpp src/codec/packets.cpp src/codec/encode.cpp src/codec/decode.cpp src/codec/topic.cpp
          ${PROJECT_SOURCE_DIR}/base/src/utf8.cpp
  INCLUDES include ${PROJECT_SOURCE_DIR}/base/include
  LIBS -lfmt
  RUN_ARGS -runs=30000 -max_len=2048 -seed=1)

vel_fuzz_target(NAME mqtt_ws_frame_fuzzer TEST MqttWsFrameFuzz.ShortRun
  SOURCES fuzz/ws_frame_fuzz.cpp src/ws/frame.cpp ${PROJECT_SOURCE_DIR}/base/src/utf8.cpp
  INCLUDES include ${PROJECT_SOURCE_DIR}/base/include
  LIBS -lfmt
  RUN_ARGS -runs=30000 -max_len=2048 -seed=1)
