# The deserializer fuzzed over from_reader of the test records (see vel_fuzz_target in
# cmake/velmaris.cmake).
file(GLOB xml_fuzz_lib_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/de/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/diagnostic/*.cpp)
file(GLOB xml_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/*.xml)
vel_fuzz_target(NAME xml_from_reader_fuzzer TEST XmlFromReaderFuzz.ShortRun
  SOURCES fuzz/from_reader_fuzz.cpp ${xml_fuzz_lib_sources}
          ${PROJECT_SOURCE_DIR}/base/src/log.cpp ${PROJECT_SOURCE_DIR}/base/src/heap.cpp ${PROJECT_SOURCE_DIR}/base/src/system_error.cpp
          ${PROJECT_SOURCE_DIR}/base/src/platform.cpp ${PROJECT_SOURCE_DIR}/base/src/utf8.cpp
          ${PROJECT_SOURCE_DIR}/base/src/debug_quote.cpp
  INCLUDES include src ${PROJECT_SOURCE_DIR}/base/include
  LIBS -lexpat ${ICU_LDFLAGS} -lfmt -lboost_context
  SEEDS ${xml_fuzz_seeds}
  RUN_ARGS -runs=30000 -max_total_time=30 -max_len=4096 -rss_limit_mb=1024 -seed=1)
