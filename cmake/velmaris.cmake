# The libFuzzer targets' clang and its flags: clang commands build them beside a GCC build, so the
# build's own options (the compressed debug sections among them) do not reach them.
find_program(VEL_FUZZ_CLANGXX NAMES clang++-14 clang++)
if(VEL_FUZZ_CLANGXX AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT DEFINED VEL_FUZZ_WORKS)
  # clang without its libFuzzer runtime cannot link the targets: probe once, skip them quietly.
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_probe.cpp
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND ${VEL_FUZZ_CLANGXX} -fsanitize=fuzzer,address ${CMAKE_BINARY_DIR}/fuzz_probe.cpp
                          -o ${CMAKE_BINARY_DIR}/fuzz_probe
                  RESULT_VARIABLE fuzz_probe_rc OUTPUT_QUIET ERROR_QUIET)
  if(fuzz_probe_rc EQUAL 0)
    set(VEL_FUZZ_WORKS ON CACHE INTERNAL "")
  else()
    set(VEL_FUZZ_WORKS OFF CACHE INTERNAL "")
    message(STATUS "libFuzzer not usable with ${VEL_FUZZ_CLANGXX}: the fuzz targets are skipped")
  endif()
endif()
set(VEL_FUZZ_SANITIZE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
set(VEL_FUZZ_FLAGS -O1 -g -gz ${VEL_FUZZ_SANITIZE})
# The flags of a fuzz target's support sources (SUPPORT below): the address sanitizer alone, no
# coverage and no UBSan.  clang 14 cannot compile coroutine code with coverage and UBSan together
# ("Cannot represent a difference across sections"), and what a target only needs to run (the
# runtime, JSON-RPC) is not what it explores.
set(VEL_FUZZ_SUPPORT_FLAGS -O1 -g -gz -fsanitize=address)

# Every package keeps its libFuzzer targets in <package>/fuzz/ (a harness per target, with its
# seeds and dictionary beside it) and declares them there with vel_fuzz_target:
#
#   vel_fuzz_target(NAME <name> TEST <test>
#                   SOURCES <files...> [SUPPORT <files...>] [INCLUDES <dirs...>] [DEFINES <names...>]
#                   [LIBS <linker arguments...>] [SEEDS <files...>] [RUN_ARGS <libFuzzer flags...>])
#
#   NAME      the executable, built as <its package's build folder>/<name> by the target <name>_build
#   TEST      the ctest name of its bounded run, labelled `unit`
#   SOURCES   the harness and every source of ours it needs (the code under test is compiled again
#             with the fuzz flags, not linked from the package's library, which GCC builds)
#   SUPPORT   sources it needs to run but does not explore, compiled with VEL_FUZZ_SUPPORT_FLAGS
#   INCLUDES  include folders for those sources
#   DEFINES   preprocessor definitions for them (NAME or NAME=VALUE), such as Asio's separate
#             compilation, which the build's own add_compile_definitions does not pass to clang
#             commands
#   LIBS      linker arguments of the outside libraries (-lfmt, -lexpat, ${ICU_LDFLAGS}): both builds
#             below pass them as they stand, so no CMake target names here
#   SEEDS     seed inputs of the bounded run, passed as -seed_inputs (libFuzzer reads them first)
#   RUN_ARGS  the bounded run's flags: a fixed number of inputs (-runs), capped in time as well
#             (-max_total_time, at most 30 s) for slow machines; -seed=1, -max_len, -dict=...
#
# Relative paths are taken from the calling folder (CMAKE_CURRENT_SOURCE_DIR).  With clang as the
# build's compiler the target is an ordinary executable with VEL_FUZZ_SANITIZE added; beside a GCC
# build, when clang++ and its libFuzzer runtime work (VEL_FUZZ_CLANGXX, VEL_FUZZ_WORKS), clang
# commands compile each source with VEL_FUZZ_FLAGS (vel_fuzz_objects) and link them; otherwise
# nothing is made.  Longer runs: build/<package>/<name> <corpus folder> <seed folders...>
#   -max_total_time=600 -jobs=4 -workers=4
function(vel_fuzz_target)
  cmake_parse_arguments(F "" "NAME;TEST" "SOURCES;SUPPORT;INCLUDES;DEFINES;LIBS;SEEDS;RUN_ARGS" ${ARGN})
  if(NOT F_NAME OR NOT F_TEST OR NOT F_SOURCES)
    message(FATAL_ERROR "vel_fuzz_target needs NAME, TEST and SOURCES")
  endif()
  foreach(list SOURCES SUPPORT INCLUDES SEEDS)
    list(TRANSFORM F_${list} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  endforeach()
  list(TRANSFORM F_DEFINES PREPEND -D OUTPUT_VARIABLE define_flags)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${F_NAME} ${F_SOURCES})
    if(F_SUPPORT)
      add_library(${F_NAME}_support OBJECT ${F_SUPPORT})
      target_include_directories(${F_NAME}_support PRIVATE ${F_INCLUDES})
      target_compile_definitions(${F_NAME}_support PRIVATE ${F_DEFINES})
      target_compile_options(${F_NAME}_support PRIVATE -fsanitize=address)
      target_sources(${F_NAME} PRIVATE $<TARGET_OBJECTS:${F_NAME}_support>)
    endif()
    target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
    target_compile_definitions(${F_NAME} PRIVATE ${F_DEFINES})
    target_compile_options(${F_NAME} PRIVATE ${VEL_FUZZ_SANITIZE})
    target_link_options(${F_NAME} PRIVATE ${VEL_FUZZ_SANITIZE})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    add_custom_target(${F_NAME}_build)
    add_dependencies(${F_NAME}_build ${F_NAME})
    set(exe $<TARGET_FILE:${F_NAME}>)
  elseif(VEL_FUZZ_CLANGXX AND VEL_FUZZ_WORKS)
    vel_fuzz_objects(objects DIR ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_objects FOR ${F_NAME}
                     FLAGS ${VEL_FUZZ_FLAGS} ${define_flags} INCLUDES ${F_INCLUDES} SOURCES ${F_SOURCES})
    set(support)
    if(F_SUPPORT)
      vel_fuzz_objects(support DIR ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_support FOR ${F_NAME}
                       FLAGS ${VEL_FUZZ_SUPPORT_FLAGS} ${define_flags} INCLUDES ${F_INCLUDES} SOURCES ${F_SUPPORT})
    endif()
    set(exe ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME})
    add_custom_command(OUTPUT ${exe}
      COMMAND ${VEL_FUZZ_CLANGXX} ${VEL_FUZZ_FLAGS} ${objects} ${support} ${F_LIBS} -o ${exe}
      DEPENDS ${objects} ${support}
      COMMENT "Linking the fuzz target ${F_NAME}"
      VERBATIM)
    add_custom_target(${F_NAME}_build ALL DEPENDS ${exe})
  else()
    return()
  endif()
  vel_fuzz_test(${F_TEST} ${exe} SEEDS ${F_SEEDS} RUN_ARGS ${F_RUN_ARGS})
endfunction()

# vel_fuzz_objects(<out> DIR <folder> FOR <what> FLAGS <flags...> INCLUDES <dirs...> SOURCES <files...>)
# Compiles each source (absolute paths) with VEL_FUZZ_CLANGXX and FLAGS into an object of its own
# in DIR, named after its path; <out> receives the objects.  Each object follows the headers its
# source includes (a depfile), so a changed header recompiles what includes it.
function(vel_fuzz_objects out)
  cmake_parse_arguments(O "" "DIR;FOR" "FLAGS;INCLUDES;SOURCES" ${ARGN})
  file(MAKE_DIRECTORY ${O_DIR})
  list(TRANSFORM O_INCLUDES PREPEND -I OUTPUT_VARIABLE include_flags)
  set(objects)
  foreach(f IN LISTS O_SOURCES)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    string(MAKE_C_IDENTIFIER ${rel} name)
    set(obj ${O_DIR}/${name}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${VEL_FUZZ_CLANGXX} -std=c++20 ${O_FLAGS} ${include_flags} -MD -MF ${obj}.d -c ${f} -o ${obj}
      DEPENDS ${f}
      DEPFILE ${obj}.d
      COMMENT "Compiling ${rel} for ${O_FOR} with ${VEL_FUZZ_CLANGXX}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# vel_fuzz_test(<test> <executable> [SEEDS <files...>] [RUN_ARGS <flags...>]): the bounded run of a
# fuzz target as a `unit` test (see vel_fuzz_target).
function(vel_fuzz_test test exe)
  cmake_parse_arguments(R "" "" "SEEDS;RUN_ARGS" ${ARGN})
  set(args ${R_RUN_ARGS})
  if(R_SEEDS)
    list(JOIN R_SEEDS "," seed_list)
    list(APPEND args -seed_inputs=${seed_list})
  endif()
  add_test(NAME ${test} COMMAND ${exe} ${args})
  set_tests_properties(${test} PROPERTIES LABELS unit TIMEOUT 120)
endfunction()

# vel_test(<name> LABEL <unit|process|peer> [THREADS] [LOCK <name>] SOURCES ... LIBS ...)
# One gtest executable; each test case becomes a ctest entry carrying the label.  THREADS marks an
# in-process test whose code runs on several threads: the ThreadSanitizer build (VEL_TSAN) builds
# and runs only those.
function(vel_test name)
  cmake_parse_arguments(T "THREADS" "LABEL;LOCK" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(VEL_UNIT_ONLY AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  if(VEL_TSAN AND NOT T_THREADS)
    return()
  endif()
  # The sanitizer builds link the type library unchecked (see types/CMakeLists.txt): its own tests
  # run in the main build only.
  if((VEL_SANITIZE OR VEL_TSAN) AND name MATCHES "^types_")
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  separate_arguments(test_flags UNIX_COMMAND "${VEL_TEST_CXX_FLAGS}")
  target_compile_options(${name} PRIVATE ${test_flags})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(properties LABELS ${T_LABEL} TIMEOUT 120)
  if(T_LOCK)  # tests that must not run beside one another: they measure what a machine's load moves
    list(APPEND properties RESOURCE_LOCK ${T_LOCK})
  endif()
  if(VEL_TSAN)
    vel_tsan_environment(environment)
    list(APPEND properties ENVIRONMENT ${environment})
    add_dependencies(vel_threaded_tests ${name})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ${properties}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# The ThreadSanitizer build's run settings, for every test it runs: a report fails the test (exit
# status 66), and the library rules of tests/tsan/suppressions.txt apply.  Suppressions match
# function names, so stacks must be symbolized: the runtime looks for llvm-symbolizer on PATH and
# has no other symbolizer unless told, so it is named here.  A longer history than the default
# keeps both stacks of a report whole in the longer tests.
function(vel_tsan_environment out)
  find_program(VEL_LLVM_SYMBOLIZER NAMES llvm-symbolizer-14 llvm-symbolizer
               PATHS /usr/lib/llvm-14/bin REQUIRED)
  set(${out} "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan/suppressions.txt:external_symbolizer_path=${VEL_LLVM_SYMBOLIZER}:exitcode=66:halt_on_error=0:second_deadlock_stack=1:history_size=4" PARENT_SCOPE)
endfunction()
