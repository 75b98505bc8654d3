# The MCP kit: JSON-RPC messages, the server handler with its tool and prompt routers, and the
# streamable-HTTP and stdio transports.
target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/json_rpc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/request_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_router.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_budget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdio_transport.cpp)
target_link_libraries(vel_service PUBLIC vel_beast)
# GCC 12 reports a false -Wmismatched-new-delete on coroutine frames in this file.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/http_server.cpp PROPERTIES COMPILE_OPTIONS -Wno-mismatched-new-delete)
vel_test(mcp_kit_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/http_router_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/connection_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/request_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/http_server_descriptors_test.cpp
  LIBS vel_service)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/http_router_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/http_server_descriptors_test.cpp PROPERTIES COMPILE_OPTIONS -Wno-mismatched-new-delete)
