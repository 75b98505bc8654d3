# The built service with a lib/ of packages beside it: start-up scans them and goes on serving.
if(TARGET velmaris AND TARGET velmaris-dbinit)
  vel_test(library_scan_process_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/library_scan_process_test.cpp
    LIBS vel_testproc vel_zip_fixture SQLite::SQLite3)
  target_compile_definitions(library_scan_process_tests PRIVATE
    VELMARIS_PATH="$<TARGET_FILE:velmaris>"
    DBINIT_PATH="$<TARGET_FILE:velmaris-dbinit>")
  add_dependencies(library_scan_process_tests velmaris velmaris-dbinit)
endif()
