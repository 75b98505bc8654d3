# The pull deserializer against a plain expat push parse of the same large drawing.
find_package(EXPAT REQUIRED)
add_executable(xml_pull_bench ${CMAKE_CURRENT_LIST_DIR}/pull_bench.cpp)
target_link_libraries(xml_pull_bench PRIVATE vel_xml EXPAT::EXPAT benchmark::benchmark benchmark::benchmark_main)
