# The pull deserializer against a plain expat push parse of the same large drawing.
find_package(EXPAT REQUIRED)
add_executable(xml_pull_bench ${CMAKE_CURRENT_LIST_DIR}/pull_bench.cpp)
target_link_libraries(xml_pull_bench PRIVATE vel_xml EXPAT::EXPAT benchmark::benchmark benchmark::benchmark_main)
# A dev tool, no benchmark: the reader's events, positions and failures over files and broken forms
# of them, for comparing the positions two builds of the reader report.
add_executable(xml_position_dump ${CMAKE_CURRENT_LIST_DIR}/position_dump.cpp)
target_link_libraries(xml_position_dump PRIVATE vel_xml)
