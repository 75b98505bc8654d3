target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_initializer.cpp)

vel_test(app_args_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/args_test.cpp
  LIBS vel_service)
vel_test(app_initializer_tests LABEL unit THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/app_initializer_test.cpp
  LIBS vel_service)

# GCC 12 reports Asio's coroutine frame allocator as a mismatched new/delete pair when it inlines
# it (a false positive: the frame's own operator delete frees it).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/app_initializer.cpp TARGET_DIRECTORY vel_service
  PROPERTIES COMPILE_OPTIONS -Wno-mismatched-new-delete)
