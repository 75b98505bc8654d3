# ide_types::fbd_objects: the FBD element records (blocks, variables, jumps, labels, returns).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fbd_records.cpp)
