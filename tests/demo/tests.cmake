# The demo of ./run.sh (scripts/demo.sh) as a process: how it stops.
if(TARGET velmaris AND TARGET velmaris-dbinit)
  vel_test(demo_process_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_test.cpp
    LIBS vel_testproc)
  target_compile_definitions(demo_process_tests PRIVATE
    VEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VEL_BUILD_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(demo_process_tests velmaris velmaris-dbinit)
endif()
