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

# libFuzzer target (clang-14), built beside the main build when clang and its libFuzzer runtime
# work (probed once by the json package), with a short bounded run as a unit test.
# Longer runs: build/mqtt/mqtt_codec_fuzzer -max_total_time=600
find_program(VEL_FUZZ_CLANGXX NAMES clang++-14 clang++)
if(VEL_FUZZ_CLANGXX AND VEL_FUZZ_WORKS)
  set(vel_fuzz_out ${CMAKE_BINARY_DIR}/mqtt/mqtt_codec_fuzzer)
  set(vel_fuzz_src
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_codec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/encode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/topic.cpp
    ${PROJECT_SOURCE_DIR}/base/src/utf8.cpp)
  file(GLOB vel_fuzz_headers ${PROJECT_SOURCE_DIR}/mqtt/include/mqtt/*.hpp)
  add_custom_command(OUTPUT ${vel_fuzz_out}
    COMMAND ${VEL_FUZZ_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            -I${PROJECT_SOURCE_DIR}/mqtt/include -I${PROJECT_SOURCE_DIR}/base/include
            ${vel_fuzz_src} -lfmt -o ${vel_fuzz_out}
    DEPENDS ${vel_fuzz_src} ${vel_fuzz_headers}
    COMMENT "Building the MQTT codec fuzz target with clang"
    VERBATIM)
  add_custom_target(mqtt_codec_fuzz ALL DEPENDS ${vel_fuzz_out})
  add_test(NAME MqttCodecFuzz.ShortRun COMMAND ${vel_fuzz_out} -runs=30000 -max_len=2048 -seed=1)
  set_tests_properties(MqttCodecFuzz.ShortRun PROPERTIES LABELS unit TIMEOUT 120)
endif()
