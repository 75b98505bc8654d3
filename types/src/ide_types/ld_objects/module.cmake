# ide_types::ld_objects: the LD element records (contacts, coils, power rails).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ld_records.cpp)
