target_sources(vel_types PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tamro_prj_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prj_item_paths.cpp)
