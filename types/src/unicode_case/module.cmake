# unicode_case: full Unicode lower- and upper-casing of UTF-8 texts.
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/unicode_case.cpp)
