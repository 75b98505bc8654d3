# The catalogue query service against the same SQL through the raw sqlite3 API.
add_executable(database_bench ${CMAKE_CURRENT_LIST_DIR}/database_bench.cpp)
target_link_libraries(database_bench PRIVATE vel_service benchmark::benchmark)
