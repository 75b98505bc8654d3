# The check program velmaris-xml, built at build/service/velmaris-xml.
add_executable(velmaris-xml ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(velmaris-xml PRIVATE vel_xml)
