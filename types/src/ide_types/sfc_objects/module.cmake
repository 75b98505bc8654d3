# ide_types::sfc_objects: the SFC element records (steps, macro steps, jump steps, transitions,
# divergences and convergences).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sfc_records.cpp)
