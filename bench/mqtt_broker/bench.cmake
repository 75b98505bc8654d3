# N publishers and M subscribers over WebSocket against the embedded broker and, in the same run,
# Debian's mosquitto with a WebSocket listener (skipped when mosquitto is not installed).
add_executable(mqtt_broker_bench ${CMAKE_CURRENT_LIST_DIR}/broker_bench.cpp)
target_link_libraries(mqtt_broker_bench PRIVATE vel_service vel_mqtt vel_beast vel_testproc
                      benchmark::benchmark)
