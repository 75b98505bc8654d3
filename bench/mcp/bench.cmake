# MCP streamable-HTTP benchmark: this service's server against a TypeScript SDK server.
find_program(VEL_BENCH_NODE node REQUIRED)
add_executable(mcp_bench ${CMAKE_CURRENT_LIST_DIR}/mcp_bench.cpp)
target_link_libraries(mcp_bench PRIVATE vel_service vel_testproc benchmark::benchmark SQLite::SQLite3)
target_compile_definitions(mcp_bench PRIVATE MCP_TEST_SERVER="$<TARGET_FILE:mcp-test-server>" NODE_EXE="${VEL_BENCH_NODE}"
  TS_SERVER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/ts_server.mjs" TS_SERVER_DIR="${CMAKE_CURRENT_LIST_DIR}")
add_dependencies(mcp_bench mcp-test-server)
