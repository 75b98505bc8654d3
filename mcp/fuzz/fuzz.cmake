# The HTTP request reader, the MCP router and the connection table's memory budget fuzzed (see
# vel_fuzz_target in cmake/velmaris.cmake): arbitrary bytes as one connection's traffic, read,
# counted and answered as the server's request cycle does (http_request_fuzz.cpp tells the checks).  The runtime, JSON-RPC and the record layer that
# routing needs are support sources.
file(GLOB vel_mcp_fuzz_base ${PROJECT_SOURCE_DIR}/base/src/*.cpp)
list(FILTER vel_mcp_fuzz_base EXCLUDE REGEX "(beast_impl|loopback_gate)\\.cpp$")
file(GLOB vel_mcp_fuzz_json ${PROJECT_SOURCE_DIR}/json/src/*.cpp)
file(GLOB vel_mcp_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/*.http)
vel_fuzz_target(NAME mcp_http_request_fuzzer TEST McpHttpRequestFuzz.ShortRun
  SOURCES fuzz/http_request_fuzz.cpp src/request_reader.cpp src/http_types.cpp src/http_router.cpp src/answer_account.cpp src/answer_sizes.cpp src/connection_table.cpp
          ${PROJECT_SOURCE_DIR}/base/src/loopback_gate.cpp
  SUPPORT src/server_handler.cpp src/json_rpc.cpp src/routers.cpp src/session_table.cpp
          ${vel_mcp_fuzz_base} ${vel_mcp_fuzz_json}
  INCLUDES include src ${PROJECT_SOURCE_DIR}/base/include ${PROJECT_SOURCE_DIR}/json/include
  DEFINES BOOST_ASIO_SEPARATE_COMPILATION BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_DISABLE_BOOST_COROUTINE
  LIBS ${ICU_LDFLAGS} -lfmt -lpthread
  SEEDS ${vel_mcp_fuzz_seeds}
  RUN_ARGS -runs=60000 -max_total_time=30 -max_len=4096 -rss_limit_mb=1024 -seed=1
           -dict=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/http.dict)
