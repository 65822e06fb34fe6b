# Script mode, run as a test program is built: lists its GoogleTest cases and writes a CTest
# file that registers one test per test suite, running the suite's cases in one process and
# writing GoogleTest's XML report of them (scripts/check-skips.sh reads the skipped cases there).
# Used by the sanitizer build, where each process pays the sanitizer's and Qt's start-up and the
# leak check at exit: a process per case cost more than most cases themselves.
#
# Variables: TEST_EXECUTABLE, WORKING_DIRECTORY, CTEST_FILE, XML_DIR, TIMEOUT, LIST_TIMEOUT.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${LIST_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# The listing: a suite per line ending in "." (a typed suite adds "  # TypeParam = ..."), its
# cases under it indented by two spaces (a parameterised case adds "  # GetParam() = ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)$")
    if(suite STREQUAL "")
      continue()
    endif()
    math(EXPR "cases_${suite_key}" "${cases_${suite_key}} + 1")
  elseif(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" suite_key)
    if(NOT DEFINED "cases_${suite_key}")
      list(APPEND suites "${suite}")
      set("cases_${suite_key}" 0)
    endif()
  endif()
endforeach()

# Two programs may hold suites of one name: a test is named after its suite and its program.
get_filename_component(program "${TEST_EXECUTABLE}" NAME)
set(content "")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_key)
  set(cases ${cases_${suite_key}})
  if(cases EQUAL 0)
    continue()
  endif()
  # A first run has no measured times: the longest suites start first by their number of cases.
  # The time limit is a hang guard: the one of a single case, and some for each further case.
  math(EXPR limit "${TIMEOUT} + 30 * (${cases} - 1)")
  string(APPEND content
    "add_test([==[${suite}.* (${program})]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==]"
    " [==[--gtest_output=xml:${XML_DIR}/${program}.${suite_key}.xml]==])\n"
    "set_tests_properties([==[${suite}.* (${program})]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " TIMEOUT ${limit} PROCESSORS 2 COST ${cases})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
