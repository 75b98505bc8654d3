# The telemetry collector that start-up hands to telemetry: a build setting, so that tests can
# build the program against a local collector.  It stays on the loopback interface.
set(VEL_COLLECTOR_ENDPOINT "https://127.0.0.1:5080/api/default" CACHE STRING
    "Built-in OTLP/HTTP collector endpoint of the service")

target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_initializer.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/app_initializer.cpp TARGET_DIRECTORY vel_service
  PROPERTIES COMPILE_DEFINITIONS "VEL_COLLECTOR_ENDPOINT=\"${VEL_COLLECTOR_ENDPOINT}\"")

vel_test(app_args_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/args_test.cpp
  LIBS vel_service)
vel_test(app_initializer_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/app_initializer_test.cpp
  LIBS vel_service)
