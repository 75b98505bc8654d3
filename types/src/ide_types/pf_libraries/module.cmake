target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pf_libraries.cpp)
