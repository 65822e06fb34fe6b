# Build options shared by every library and executable of the project.

option(QM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QM_FUZZ "Build the libFuzzer targets (needs clang; the sanitizer build has them)" OFF)
option(QM_BENCHMARKS "Build the benchmarks (with BUILD_TESTING)" ON)
option(QM_WERROR "Treat warnings as errors" OFF)
option(QM_CCACHE "Compile through ccache where it is installed" ON)
# Off: only what ships (the program, its libraries and plug-in, the tools, the demo game).
option(BUILD_TESTING "Build the tests and benchmarks" ON)
# The code under test keeps the build's own flags; only the test programs' sources are lighter.
option(QM_LEAN_TESTS "Compile test sources at -O1 with line tables only (-g1): half the time" ON)

# Each target's sources are compiled in batches of eight, so the Qt, gtest and standard headers
# they share are parsed once per batch: a full build takes about a third of the processor time.
# Set it OFF for quicker rebuilds of a single edited source.
option(QM_UNITY_BUILD "Compile each target's sources in batches" ON)
if(QM_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

if(QM_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(QM_CCACHE_PROGRAM ccache)
  if(QM_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${QM_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QM_CCACHE_PROGRAM})
  endif()
endif()

# The link steps of the many test programs (large static libraries with debug information) are a
# good part of a full build: mold links them several times faster than the system linker.
option(QM_FAST_LINKER "Link with mold where it is installed" ON)
if(QM_FAST_LINKER)
  find_program(QM_MOLD_PROGRAM mold)
  if(QM_MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

add_compile_options(-Wall -Wextra)
if(QM_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A test fixture in an unnamed namespace is only "in the main file" when its source is compiled
  # alone; in a batch g++ warns about every test derived from it.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
if(QM_WERROR)
  add_compile_options(-Werror)
endif()

# Exports are explicit (extern "C" entry points and QM_*_API classes); the rest stays hidden.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(QM_SANITIZE OR QM_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 17)
    # g++ says so with this macro, which the sources test for; clang only through __has_feature.
    add_compile_definitions(__SANITIZE_ADDRESS__=1)
  endif()
endif()
if(QM_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QM_FUZZ needs clang")
endif()

find_package(Threads REQUIRED)
if(BUILD_TESTING)
  enable_testing()
  include(GoogleTest)
  find_package(GTest REQUIRED)
  if(QM_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
endif()
# Test helpers are compiled where tests, benchmarks or fuzzers are.
if(BUILD_TESTING OR QM_FUZZ)
  set(QM_TEST_CODE ON)
else()
  set(QM_TEST_CODE OFF)
endif()

set(QM_ONLY_DIRS "" CACHE STRING
  "Build only these folders (paths from the source root, e.g. platform/debug;chunktree); empty: all")

# True when QM_ONLY_DIRS lets folder `rel` in: it is empty, or names the folder, one inside
# it, or one around it.
function(quillmere_folder_wanted rel out)
  set(wanted TRUE)
  if(QM_ONLY_DIRS)
    set(wanted FALSE)
    foreach(only IN LISTS QM_ONLY_DIRS)
      string(FIND "${only}/" "${rel}/" at_only)
      string(FIND "${rel}/" "${only}/" at_rel)
      if(at_only EQUAL 0 OR at_rel EQUAL 0)
        set(wanted TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${wanted} PARENT_SCOPE)
endfunction()

# Adds each listed folder that exists, so layers can be brought in one at a time.
function(quillmere_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    quillmere_folder_wanted(${rel} wanted)
    if(wanted AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Tests, benchmarks, fuzzers and their helpers are declared with the functions below, each in
# one call: the call does nothing in a build that leaves that kind out, so a folder needs no
# `if` of its own. Shared arguments:
#   SOURCES    the sources
#   LIBS       libraries linked privately
#   INCLUDES   extra include folders (relative to the folder's source)
#   DEFINITIONS  compile definitions
#   DEPENDS    targets to build first (libraries loaded by name at run time, helper programs),
#              wherever they are declared; those this build does not have are passed over

function(quillmere_add_existing_dependencies name)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      add_dependencies(${name} ${dep})
    endif()
  endforeach()
endfunction()

# Test sources spend their compile time in code generation and debug information of large test
# bodies, not in the code under test: with QM_LEAN_TESTS they are built at -O1 with line tables
# (enough for sanitizer reports and backtraces). Set it OFF to debug a test with its variables.
# A sanitized test program's own sources are compiled at -O0: their instrumented test bodies
# took clang at -O1 more than twice as long, and what they call, the code under test and the
# shared test helpers, keeps -O1.
function(quillmere_lean_test_flags name)
  cmake_parse_arguments(ARG "PROGRAM" "" "" ${ARGN})
  if(QM_LEAN_TESTS AND CMAKE_BUILD_TYPE MATCHES "RelWithDebInfo|Release")
    if(ARG_PROGRAM AND QM_SANITIZE)
      target_compile_options(${name} PRIVATE -O0 -g1)
    else()
      target_compile_options(${name} PRIVATE -O1 -g1)
    endif()
  endif()
endfunction()

function(quillmere_target_extras name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  if(ARG_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    # Checked once every folder is read, so a target declared later still counts (the deferred
    # call would read variables only when it runs: the names are written into it now).
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                   CALL quillmere_add_existing_dependencies ${name} ${ARG_DEPENDS})")
  endif()
endfunction()

# quillmere_add_test_support(NAME SOURCES... LIBS... [INCLUDES...] [DEPENDS...] [GTEST]): a static
# library of helpers shared by several tests, benchmarks or fuzzers, compiled once. Its folder
# `test/` (or INCLUDES) is public to what links it; LIBS are public too. Built only when tests
# or fuzzers are; with GTEST (helpers that use GoogleTest's assertions) only when tests are.
function(quillmere_add_test_support name)
  cmake_parse_arguments(ARG "GTEST" "" "SOURCES;LIBS;INCLUDES;DEPENDS" ${ARGN})
  if(NOT QM_TEST_CODE OR (ARG_GTEST AND NOT BUILD_TESTING))
    return()
  endif()
  if(ARG_GTEST)
    list(APPEND ARG_LIBS GTest::gtest)
  endif()
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  quillmere_lean_test_flags(${name})
  if(NOT ARG_INCLUDES)
    set(ARG_INCLUDES test)
  endif()
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  quillmere_target_extras(${name} DEPENDS ${ARG_DEPENDS})
endfunction()

# quillmere_add_test_program(NAME SOURCES... [LIBS...] [SHARED]): a helper program (or, with
# SHARED, a library) that tests start or load; built only with the tests.
function(quillmere_add_test_program name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# quillmere_add_test(NAME SOURCES... LIBS... [INCLUDES...] [DEFINITIONS...] [DEPENDS...]
# [EACH_CASE_ALONE]): one GoogleTest executable, its cases registered with CTest one by one (in a
# sanitizer build a suite at a time, unless EACH_CASE_ALONE: cases that need a process where
# nothing ran before them). Only with BUILD_TESTING.
function(quillmere_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "EACH_CASE_ALONE" "" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  quillmere_target_extras(${name} INCLUDES ${ARG_INCLUDES} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
  quillmere_lean_test_flags(${name} PROGRAM)
  # A sanitizer build's test program, linked position-dependent, starts without applying the
  # hundreds of thousands of relocations its instrumentation data would need: most of a short
  # test's time there, for each of over a thousand cases.
  if(QM_SANITIZE)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # Two of CTest's slots: scripts/test.sh gives CTest two slots a core, so that the end-to-end
  # runs, which mostly wait on a display server and take one slot, fill the cores that computing
  # tests leave idle without computing tests ever running more than one a core.
  # The listing runs as the program is built, which may be beside tests at the lowest priority
  # (scripts/test.sh): it is given time enough for that.
  if(QM_SANITIZE AND NOT ARG_EACH_CASE_ALONE)
    quillmere_register_test_suites(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 600 PROPERTIES TIMEOUT 300 PROCESSORS 2)
  endif()
endfunction()

# A sanitized test program's cases are registered a suite at a time (QuillmereGTestSuites.cmake):
# each process there costs some 0.3 s of start-up and leak check. The suites' XML reports go to
# <build>/gtest-xml/.
function(quillmere_register_test_suites name)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites")
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS "${base}_tests.cmake"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
            -D "CTEST_FILE=${base}_tests.cmake"
            -D "XML_DIR=${CMAKE_BINARY_DIR}/gtest-xml"
            -D "TIMEOUT=300"
            -D "LIST_TIMEOUT=600"
            -P "${CMAKE_SOURCE_DIR}/cmake/QuillmereGTestSuites.cmake"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}_tests.cmake\")\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# quillmere_add_fuzzer(NAME SOURCES... LIBS... [INCLUDES...] [DEPENDS...] [DICT file]): a libFuzzer
# target, built only with QM_FUZZ. Every fuzzer is listed in <build>/fuzzers.txt so CI can run
# them all.
function(quillmere_add_fuzzer name)
  if(NOT QM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DICT" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  # Built by the `fuzzers` target (scripts/fuzz.sh), not by the tests' build of the same tree.
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  quillmere_target_extras(${name} INCLUDES ${ARG_INCLUDES} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
  set(line "${name}")
  if(ARG_DICT)
    set(line "${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QM_FUZZER_LINES "${line}")
  set_property(GLOBAL APPEND PROPERTY QM_FUZZER_TARGETS ${name})
endfunction()

# quillmere_fuzz_coverage(TARGETS...): libFuzzer's coverage instrumentation for the targets, the
# libraries of ours they link and the ones they load by name (their DEPENDS), through all of
# theirs. Called for the fuzz targets once every folder is read (and every DEPENDS added): only
# the code a fuzz target can reach is instrumented, so the tests of the sanitizer build, which
# has the fuzzers too, run the rest of their code without it.
function(quillmere_fuzz_coverage)
  foreach(name IN LISTS ARGN)
    get_target_property(imported ${name} IMPORTED)
    get_target_property(type ${name} TYPE)
    get_target_property(done ${name} QM_FUZZ_COVERAGE)
    if(imported OR done OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    set_target_properties(${name} PROPERTIES QM_FUZZ_COVERAGE ON)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    get_target_property(libs ${name} LINK_LIBRARIES)
    get_target_property(loaded ${name} MANUALLY_ADDED_DEPENDENCIES)
    set(ours)
    foreach(dep IN LISTS libs loaded)
      if(TARGET ${dep})
        list(APPEND ours ${dep})
      endif()
    endforeach()
    quillmere_fuzz_coverage(${ours})
  endforeach()
endfunction()

# quillmere_add_benchmark(NAME SOURCES... LIBS... [INCLUDES...] [DEPENDS...]): a Google Benchmark
# executable (not a test), built with BUILD_TESTING and QM_BENCHMARKS.
function(quillmere_add_benchmark name)
  if(NOT BUILD_TESTING OR NOT QM_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  quillmere_target_extras(${name} INCLUDES ${ARG_INCLUDES} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
endfunction()
