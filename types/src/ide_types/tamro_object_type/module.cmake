target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tamro_object_type.cpp)
