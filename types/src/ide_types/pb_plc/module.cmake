# ide_types::pb_plc: the PLC device record (no fields).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pb_plc.cpp)
