# Black-box tests of the service program's start-up, serving and shutdown.
if(TARGET velmaris AND TARGET velmaris-dbinit)
  vel_test(startup_process_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_process_test.cpp
    LIBS vel_testproc vel_mqtt)
  target_compile_definitions(startup_process_tests PRIVATE
    VELMARIS_PATH="$<TARGET_FILE:velmaris>"
    DBINIT_PATH="$<TARGET_FILE:velmaris-dbinit>")
  add_dependencies(startup_process_tests velmaris velmaris-dbinit)
endif()
