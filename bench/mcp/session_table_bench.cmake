# The MCP session table's costs at its cap.
add_executable(session_table_bench ${CMAKE_CURRENT_LIST_DIR}/session_table_bench.cpp)
target_link_libraries(session_table_bench PRIVATE vel_mcp benchmark::benchmark)
