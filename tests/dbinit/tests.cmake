# The developer tool velmaris-dbinit as a process.
vel_test(dbinit_tests LABEL process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbinit_test.cpp
  LIBS vel_testproc vel_service)
target_compile_definitions(dbinit_tests PRIVATE DBINIT_PATH="$<TARGET_FILE:velmaris-dbinit>")
add_dependencies(dbinit_tests velmaris-dbinit)
