# Telemetry as a process: a probe program runs the telemetry component against an in-process
# collector (standard output and error stay empty; the error log holds warnings and errors only),
# and the OpenTelemetry JavaScript packages' generated decoders read the exported bodies.
add_executable(telemetry_probe ${CMAKE_CURRENT_LIST_DIR}/telemetry_probe.cpp)
target_link_libraries(telemetry_probe PRIVATE vel_telemetry)

vel_test(telemetry_process_tests LABEL process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/telemetry_process_test.cpp
  LIBS vel_testproc vel_telemetry_testing_support)
target_compile_definitions(telemetry_process_tests PRIVATE
  TELEMETRY_PROBE_PATH="$<TARGET_FILE:telemetry_probe>")
add_dependencies(telemetry_process_tests telemetry_probe)

find_program(VEL_NODE node)
if(VEL_NODE)
  vel_test(telemetry_peer_tests LABEL peer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/telemetry_peer_test.cpp
    LIBS vel_testproc vel_telemetry_testing_support nlohmann_json::nlohmann_json)
  target_compile_definitions(telemetry_peer_tests PRIVATE
    TELEMETRY_PROBE_PATH="$<TARGET_FILE:telemetry_probe>"
    NODE_PATH_EXE="${VEL_NODE}"
    OTLP_DECODE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/otlp_decode.mjs")
  add_dependencies(telemetry_peer_tests telemetry_probe)
endif()

# The service program built against the test's own collector (its built-in collector URL taken
# from VEL_TEST_COLLECTOR_ENDPOINT in this build only).
if(TARGET velmaris AND TARGET velmaris-dbinit)
  get_target_property(vel_main_sources velmaris SOURCES)
  add_executable(velmaris-fake-collector ${vel_main_sources}
                 ${CMAKE_CURRENT_LIST_DIR}/collector_endpoint_from_env.cpp)
  target_link_libraries(velmaris-fake-collector PRIVATE vel_service)
  vel_test(telemetry_program_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/telemetry_program_test.cpp
    LIBS vel_testproc vel_telemetry_testing_support)
  target_compile_definitions(telemetry_program_tests PRIVATE
    VELMARIS_FAKE_COLLECTOR_PATH="$<TARGET_FILE:velmaris-fake-collector>"
    DBINIT_PATH="$<TARGET_FILE:velmaris-dbinit>")
  add_dependencies(telemetry_program_tests velmaris-fake-collector velmaris-dbinit)
endif()
