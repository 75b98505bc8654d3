# velmaris-read as a process.
vel_test(velmaris_read_tests LABEL process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/velmaris_read_test.cpp ${CMAKE_CURRENT_LIST_DIR}/project_model_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/graphical_body_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/device_records_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/hmi_iec61499_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/project_object_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/svg_report_memory_test.cpp
  LIBS vel_testproc vel_read_registry)
target_compile_definitions(velmaris_read_tests PRIVATE VELMARIS_READ_PATH="$<TARGET_FILE:velmaris-read>")
add_dependencies(velmaris_read_tests velmaris-read)
