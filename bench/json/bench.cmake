# Record reader against nlohmann::json::parse on the same documents.
add_executable(json_record_bench ${CMAKE_CURRENT_LIST_DIR}/record_read_bench.cpp)
target_link_libraries(json_record_bench PRIVATE vel_types benchmark::benchmark benchmark::benchmark_main)
