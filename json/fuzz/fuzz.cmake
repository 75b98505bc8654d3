# The record reader fuzzed (see vel_fuzz_target in cmake/velmaris.cmake).  The record families of
# the type library have their own (types/fuzz).
file(GLOB json_fuzz_seeds fuzz/seeds/*.json)
vel_fuzz_target(NAME json_record_fuzz TEST json_record_fuzz_bounded
  SOURCES fuzz/record_fuzz.cpp src/text_source.cpp src/texts.cpp src/box_memory.cpp src/print_text.cpp
          src/write_text.cpp src/tree_cost.cpp ${PROJECT_SOURCE_DIR}/base/src/utf8.cpp ${PROJECT_SOURCE_DIR}/base/src/decimal.cpp
          ${PROJECT_SOURCE_DIR}/base/src/debug_quote.cpp
          ${PROJECT_SOURCE_DIR}/base/src/log.cpp ${PROJECT_SOURCE_DIR}/base/src/heap.cpp
  INCLUDES include ${PROJECT_SOURCE_DIR}/base/include
  LIBS ${ICU_LDFLAGS}
  SEEDS ${json_fuzz_seeds}
  RUN_ARGS -runs=40000 -max_total_time=30 -max_len=4096 -rss_limit_mb=1024 -seed=1)
