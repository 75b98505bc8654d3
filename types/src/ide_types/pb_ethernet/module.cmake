# ide_types::pb_ethernet: the Ethernet device record (no fields).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pb_ethernet.cpp)
