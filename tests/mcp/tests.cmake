# MCP peer and process tests: the official TypeScript SDK client against a built program on a
# demo catalogue, over streamable HTTP and stdio.
add_executable(mcp-test-server ${CMAKE_CURRENT_LIST_DIR}/mcp_test_server.cpp)
target_link_libraries(mcp-test-server PRIVATE vel_service)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/mcp_test_server.cpp PROPERTIES COMPILE_OPTIONS -Wno-mismatched-new-delete)

find_program(VEL_NODE node)
if(VEL_NODE)
  add_test(NAME mcp_peer_sdk_test_server
           COMMAND ${VEL_NODE} ${CMAKE_CURRENT_LIST_DIR}/peer_mcp.mjs $<TARGET_FILE:mcp-test-server>
                   $<TARGET_FILE:velmaris-dbinit>)
  set_tests_properties(mcp_peer_sdk_test_server PROPERTIES LABELS peer TIMEOUT 120)
  if(TARGET velmaris)
    add_test(NAME mcp_peer_sdk_velmaris
             COMMAND ${VEL_NODE} ${CMAKE_CURRENT_LIST_DIR}/peer_mcp.mjs $<TARGET_FILE:velmaris>
                     $<TARGET_FILE:velmaris-dbinit>)
    set_tests_properties(mcp_peer_sdk_velmaris PROPERTIES LABELS peer TIMEOUT 120)
  endif()
endif()

# The MCP endpoint against the built service: under stalled connections and `Expect: 100-continue`,
# under floods that take memory, under floods that test what it expects its requests to cost, under
# floods whose makings free many small blocks, floods of requests whose text becomes much more
# once read, a flood of kept-alive connections reopened as they are closed, a churn of sessions
# opened and never used, and the HTTP/1.1 framing of requests.  All start the service through the
# support library (VEL_ENDPOINT_SERVICE names another build of it to test); the request-cost
# floods start the test server too.  The floods run one at a time (LOCK): each takes a machine's
# processors and memory as it measures the service's, and two beside each other moved both.
find_program(VEL_PRLIMIT prlimit)
find_program(VEL_CURL curl)
if(TARGET velmaris AND TARGET velmaris-dbinit AND VEL_PRLIMIT AND VEL_CURL)
  add_library(vel_mcp_endpoint_support STATIC ${CMAKE_CURRENT_LIST_DIR}/endpoint_support.cpp
                                              ${CMAKE_CURRENT_LIST_DIR}/endpoint_floods.cpp)
  target_include_directories(vel_mcp_endpoint_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vel_mcp_endpoint_support PUBLIC vel_testproc GTest::gtest PRIVATE SQLite::SQLite3)
  target_compile_definitions(vel_mcp_endpoint_support PRIVATE
    VELMARIS_PATH="$<TARGET_FILE:velmaris>" DBINIT_PATH="$<TARGET_FILE:velmaris-dbinit>"
    MCP_TEST_SERVER_PATH="$<TARGET_FILE:mcp-test-server>" PRLIMIT_PATH="${VEL_PRLIMIT}")
  vel_test(mcp_endpoint_process_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_process_test.cpp
    LIBS vel_mcp_endpoint_support)
  vel_test(mcp_endpoint_memory_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_memory_test.cpp
    LIBS vel_mcp_endpoint_support)
  vel_test(mcp_endpoint_account_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_account_test.cpp
    LIBS vel_mcp_endpoint_support)
  vel_test(mcp_endpoint_freed_memory_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_freed_memory_test.cpp
    LIBS vel_mcp_endpoint_support)
  vel_test(mcp_endpoint_request_cost_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_request_cost_test.cpp
    LIBS vel_mcp_endpoint_support vel_json)
  vel_test(mcp_endpoint_idle_flood_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_idle_flood_test.cpp
    LIBS vel_mcp_endpoint_support)
  vel_test(mcp_endpoint_session_churn_tests LABEL process THREADS LOCK mcp_floods
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_session_churn_test.cpp
    LIBS vel_mcp_endpoint_support)
  vel_test(mcp_endpoint_framing_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/endpoint_framing_test.cpp
    LIBS vel_mcp_endpoint_support)
  # The programs they start (on the tests, not on the library: a library's dependencies would be
  # built, and linked, before its objects are compiled, even by the front-end-only clang check).
  add_dependencies(mcp_endpoint_process_tests velmaris velmaris-dbinit)
  add_dependencies(mcp_endpoint_framing_tests velmaris velmaris-dbinit)
  add_dependencies(mcp_endpoint_memory_tests velmaris velmaris-dbinit)
  add_dependencies(mcp_endpoint_account_tests velmaris velmaris-dbinit)
  add_dependencies(mcp_endpoint_freed_memory_tests velmaris velmaris-dbinit)
  add_dependencies(mcp_endpoint_request_cost_tests velmaris velmaris-dbinit mcp-test-server)
  add_dependencies(mcp_endpoint_idle_flood_tests velmaris velmaris-dbinit)
  add_dependencies(mcp_endpoint_session_churn_tests velmaris velmaris-dbinit)
endif()
