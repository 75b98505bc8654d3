# svg: the SVG records, their value types and the SVG text routines.  Each source compiles the
# readers and printers of a few records once (see VEL_JSON_INSTANTIATE); the largest unions and the
# altGlyph record have sources of their own.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# The records: each source compiles the readers, printers and box operations of one group of
# types, from its type list (svg/groups/<group>.hpp, see svg/family.hpp).
set(vel_svg_record_sources
  ${CMAKE_CURRENT_LIST_DIR}/value_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/descriptive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/marker_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pattern_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_profile_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/namedview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alt_glyph_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gradients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clip_path_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtype.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtype_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/svg_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/svg_type_choice.cpp
)
# The XML form: the names, the attribute values and the generic reader and writer, then each
# record's reader and writer compiled once (xml/records, one source beside each JSON one).
file(GLOB vel_svg_xml_record_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/xml/records/*.cpp)
list(SORT vel_svg_xml_record_sources)
set(vel_svg_xml_form_sources
  ${CMAKE_CURRENT_LIST_DIR}/xml/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml/values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml/tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml/reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml/viewports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml/writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml/report.cpp)
# field_rules.cpp holds only compile-time checks of the records the XML form's rules name (no code,
# so the fuzz targets leave it out).
target_sources(vel_types PRIVATE ${vel_svg_record_sources} ${vel_svg_xml_form_sources}
  ${vel_svg_xml_record_sources}
  ${CMAKE_CURRENT_LIST_DIR}/xml/field_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effect_read_entries.cpp)
target_link_libraries(vel_types PRIVATE PkgConfig::PCRE2)
# The XML form's headers include the XML framework's.
target_link_libraries(vel_types PUBLIC vel_xml)
vel_test(types_svg_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/value_types_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/elements_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/animation_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/filter_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/font_glyph_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/shapes_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/document_test.cpp
  LIBS vel_types_internals)
find_package(EXPAT REQUIRED)
# The XML form: names and values, drawings read and written, and every name against the SVG 1.1
# DTD of Debian's w3c-sgml-lib (read with expat).
vel_test(types_svg_xml_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/xml_values_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/xml_form_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/xml_dtd_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/xml_defaults_a_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/xml_defaults_b_test.cpp
  LIBS vel_types_internals EXPAT::EXPAT)
# The text routines on their own, so that the sanitizer build can run them without the records.
vel_test(types_svg_io_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/io_test.cpp
  LIBS vel_types_internals)
