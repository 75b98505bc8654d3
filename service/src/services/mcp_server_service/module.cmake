# The MCP transports service: streamable HTTP and stdio.
target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mcp_server_service.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/mcp_server_service.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-mismatched-new-delete)
