# Diagnostic errors, position tracker and context collector, formatter, settings, suggestion
# engine, logger, diagnostic system and error builder.
target_sources(vel_xml PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/unicode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/position_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/suggestion_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builder.cpp)

set(xml_tests ${CMAKE_CURRENT_LIST_DIR}/../../tests)
vel_test(xml_diagnostic_tests LABEL unit
  SOURCES ${xml_tests}/diagnostic_error_test.cpp
          ${xml_tests}/formatter_test.cpp
          ${xml_tests}/config_test.cpp
          ${xml_tests}/suggestion_test.cpp
          ${xml_tests}/system_test.cpp
          ${xml_tests}/builder_test.cpp
  LIBS vel_xml)
