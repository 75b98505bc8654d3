# The ThreadSanitizer build's own checks (VEL_TSAN only).
if(NOT VEL_TSAN)
  return()
endif()

# The canary passes only when ThreadSanitizer reports its race, under the settings and
# suppressions of every other test of the run.
add_executable(tsan_canary ${CMAKE_CURRENT_LIST_DIR}/canary.cpp)
target_link_libraries(tsan_canary PRIVATE Threads::Threads)
add_dependencies(vel_threaded_tests tsan_canary)
vel_tsan_environment(vel_tsan_env)
add_test(NAME TsanCanary.DeliberateRaceIsReported COMMAND tsan_canary)
set_tests_properties(TsanCanary.DeliberateRaceIsReported PROPERTIES
  LABELS unit TIMEOUT 60 ENVIRONMENT "${vel_tsan_env}"
  PASS_REGULAR_EXPRESSION "WARNING: ThreadSanitizer: data race.*bump")

# Reproductions of the runtime's known gaps, each with the standard library or Asio alone: the
# report (`expected`, a pattern over the output) must appear without suppressions, so the gap is
# still there and its rule still needed, and be gone with them, so the rule covers it.
function(vel_tsan_gap name expected)
  add_executable(tsan_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp)
  target_link_libraries(tsan_${name} PRIVATE vel_asio)
  add_dependencies(vel_threaded_tests tsan_${name})
  add_test(NAME TsanGap.${name}.Reported COMMAND tsan_${name})
  set_tests_properties(TsanGap.${name}.Reported PROPERTIES
    LABELS unit TIMEOUT 60 ENVIRONMENT "TSAN_OPTIONS=external_symbolizer_path=${VEL_LLVM_SYMBOLIZER}"
    PASS_REGULAR_EXPRESSION "${expected}")
  add_test(NAME TsanGap.${name}.Suppressed COMMAND tsan_${name})
  set_tests_properties(TsanGap.${name}.Suppressed PROPERTIES
    LABELS unit TIMEOUT 60 ENVIRONMENT "${vel_tsan_env}")
endfunction()

vel_tsan_gap(timed_mutex_try_lock_for "unlock of an unlocked mutex.*std::timed_mutex::unlock")
vel_tsan_gap(asio_executor_ref_count "data race.*any_executor_base::destroy_shared")
