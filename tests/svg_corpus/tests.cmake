# Real drawings that no one here wrote (Debian's tango-icon-theme, 846 Inkscape icons), read
# through velmaris-read as a process and written back in process.
vel_test(svg_corpus_tests LABEL process
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tango_test.cpp
  LIBS vel_testproc vel_types)
target_include_directories(svg_corpus_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../velmaris_read)
target_compile_definitions(svg_corpus_tests PRIVATE VELMARIS_READ_PATH="$<TARGET_FILE:velmaris-read>")
add_dependencies(svg_corpus_tests velmaris-read)
