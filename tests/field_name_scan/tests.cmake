# field-name-scan as a process, in a working directory of its own.
vel_test(field_name_scan_process_tests LABEL process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_name_scan_test.cpp
  LIBS vel_testproc)
target_compile_definitions(field_name_scan_process_tests PRIVATE FIELD_NAME_SCAN_PATH="$<TARGET_FILE:field-name-scan>")
add_dependencies(field_name_scan_process_tests field-name-scan)
