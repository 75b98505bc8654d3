# The SVG text routines on a few MB of drawing text.
add_executable(svg_text_bench ${CMAKE_CURRENT_LIST_DIR}/svg_text_bench.cpp)
target_link_libraries(svg_text_bench PRIVATE vel_types benchmark::benchmark benchmark::benchmark_main)
# Reading a 5 MB drawing into SvgType against nlohmann::json::parse of the same text.
add_executable(svg_read_bench ${CMAKE_CURRENT_LIST_DIR}/svg_read_bench.cpp)
target_link_libraries(svg_read_bench PRIVATE vel_types benchmark::benchmark benchmark::benchmark_main)
# Reading real drawings from XML into SvgType against expat (namespaces, start/end/text handlers)
# and libxml2's SAX2 parser on the same bytes, rounds interleaved (libxml2 serves this benchmark
# only).  Its largest drawings are those the SVG corpus tests unpack into the build tree.
find_package(EXPAT REQUIRED)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
add_executable(svg_xml_read_bench ${CMAKE_CURRENT_LIST_DIR}/svg_xml_read_bench.cpp)
target_link_libraries(svg_xml_read_bench PRIVATE vel_types EXPAT::EXPAT PkgConfig::LIBXML2)
target_compile_definitions(svg_xml_read_bench PRIVATE
  VEL_INKSCAPE_CORPUS="${CMAKE_BINARY_DIR}/inkscape_corpus/usr/share/inkscape")
