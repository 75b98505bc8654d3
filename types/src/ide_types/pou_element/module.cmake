# ide_types::pou_element: the union of the 26 graphical element kinds.
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pou_element.cpp)
