# Typed records from JSON text: the record reader against nlohmann-json's from_json and, when
# Debian's libsimdjson-dev is installed, simdjson's on-demand API, into the same structs.  The
# bench builds without simdjson and says so when it runs.
find_package(simdjson CONFIG QUIET)
add_executable(json_record_bench ${CMAKE_CURRENT_LIST_DIR}/record_read_bench.cpp)
target_link_libraries(json_record_bench PRIVATE vel_types benchmark::benchmark)
if(simdjson_FOUND)
  target_link_libraries(json_record_bench PRIVATE simdjson::simdjson)
  target_compile_definitions(json_record_bench PRIVATE VEL_BENCH_SIMDJSON=1)
else()
  target_compile_definitions(json_record_bench PRIVATE VEL_BENCH_SIMDJSON=0)
endif()
