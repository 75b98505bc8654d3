# ide_types::data_point: a gateway's data point (tested with the servers in ide_types::server).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/data_point.cpp)
