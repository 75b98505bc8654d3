# The service executable, built at build/service/velmaris.
add_executable(velmaris ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(velmaris PRIVATE vel_service)
