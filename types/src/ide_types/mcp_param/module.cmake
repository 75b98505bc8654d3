# ide_types::mcp_param: the diagnostic record of compilers and checkers.
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/diagnostic_info.cpp)
