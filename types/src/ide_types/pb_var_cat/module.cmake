# ide_types::pb_var_cat: the variable category and its name lookup.
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pb_var_cat.cpp)
