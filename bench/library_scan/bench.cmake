# The system library scan over 1,000 packages, against reading the same packages' entries raw.
add_executable(library_scan_bench ${CMAKE_CURRENT_LIST_DIR}/scan_bench.cpp)
target_link_libraries(library_scan_bench PRIVATE vel_service vel_zip_fixture benchmark::benchmark)
