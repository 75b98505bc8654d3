# The shared-types utilities' records read through velmaris-read as a process.
vel_test(shared_types_read_tests LABEL process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_types_read_test.cpp
  LIBS vel_testproc)
target_compile_definitions(shared_types_read_tests PRIVATE VELMARIS_READ_PATH="$<TARGET_FILE:velmaris-read>")
add_dependencies(shared_types_read_tests velmaris-read)
