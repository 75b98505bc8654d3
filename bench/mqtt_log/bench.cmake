# The traffic logger's decoding: messages read and printed, against nlohmann::json parse and dump.
add_executable(mqtt_log_bench ${CMAKE_CURRENT_LIST_DIR}/msg_bench.cpp)
target_link_libraries(mqtt_log_bench PRIVATE vel_service benchmark::benchmark benchmark::benchmark_main)
