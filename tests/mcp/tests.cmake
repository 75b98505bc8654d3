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
