# Every test the suite executables hold is run by some ctest entry: the
# entries' filters together list as many tests as each executable has.
#   cmake -DFILTER=<all entries' filters> -DEXES=<exe;exe> -P test_entries_check.cmake
# EMULATOR: what runs a cross-built executable (wine), if anything.
foreach(exe ${EXES})
  execute_process(COMMAND ${EMULATOR} ${exe} --gtest_list_tests OUTPUT_VARIABLE all RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${exe} --gtest_list_tests failed: ${status}")
  endif()
  execute_process(COMMAND ${EMULATOR} ${exe} --gtest_list_tests --gtest_filter=${FILTER} OUTPUT_VARIABLE run)
  string(REGEX MATCHALL "\n  [^\n]+" all_tests "\n${all}")
  string(REGEX MATCHALL "\n  [^\n]+" run_tests "\n${run}")
  list(LENGTH all_tests all_count)
  list(LENGTH run_tests run_count)
  if(NOT all_count EQUAL run_count OR all_count EQUAL 0)
    message(FATAL_ERROR "${exe}: ${all_count} tests, but the ctest entries run ${run_count}")
  endif()
  message(STATUS "${exe}: all ${all_count} tests are run by the entries")
endforeach()
