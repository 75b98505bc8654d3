# The check program velmaris-xml as a process: documents in, events or a failure out.
if(TARGET velmaris-xml)
  vel_test(xml_check_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_check_test.cpp
    LIBS vel_testproc)
  target_compile_definitions(xml_check_tests PRIVATE XML_CHECK_PATH="$<TARGET_FILE:velmaris-xml>")
  add_dependencies(xml_check_tests velmaris-xml)
endif()
