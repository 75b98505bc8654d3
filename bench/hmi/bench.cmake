# Reading a project object envelope around a large HMI document, against nlohmann::json::parse.
add_executable(hmi_envelope_bench ${CMAKE_CURRENT_LIST_DIR}/envelope_bench.cpp)
target_link_libraries(hmi_envelope_bench PRIVATE vel_types benchmark::benchmark benchmark::benchmark_main)
