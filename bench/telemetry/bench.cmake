# Cost of logging once telemetry routes the process's events: an INFO event (log export), a WARN
# event (error log line and log export), a span with an event (span export), and OTLP encoding.
add_executable(telemetry_bench ${CMAKE_CURRENT_LIST_DIR}/telemetry_bench.cpp)
target_link_libraries(telemetry_bench PRIVATE vel_telemetry_testing_support benchmark::benchmark)
