# The pull deserializer: events, the expat pull reader, the deserializer and the event writer.
target_sources(vel_xml PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entity_nesting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/position_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/deserializer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writer.cpp)

set(xml_tests ${CMAKE_CURRENT_LIST_DIR}/../../tests)
vel_test(xml_de_tests LABEL unit
  SOURCES ${xml_tests}/event_reader_test.cpp
          ${xml_tests}/deserializer_test.cpp
          ${xml_tests}/records_test.cpp
          ${xml_tests}/hostile_input_test.cpp
  LIBS vel_xml)
