# Build options shared by every library and executable of the project.

option(QM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QM_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(QM_BENCHMARKS "Build the benchmarks" ON)
option(QM_WERROR "Treat warnings as errors" OFF)

add_compile_options(-Wall -Wextra)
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
endif()
if(QM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QM_FUZZ needs clang")
  endif()
  # Everything is instrumented for coverage; only the fuzz targets get libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
if(QM_BENCHMARKS)
  find_package(benchmark REQUIRED)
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

# quillmere_add_test(NAME sources... LIBS libs...): one GoogleTest executable,
# its cases registered with CTest one by one.
function(quillmere_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# quillmere_add_fuzzer(NAME SOURCES... LIBS... [DICT file]): a libFuzzer target, built only with
# QM_FUZZ. Every fuzzer is listed in <build>/fuzzers.txt so CI can run them all.
function(quillmere_add_fuzzer name)
  if(NOT QM_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DICT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(line "${name}")
  if(ARG_DICT)
    set(line "${name} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QM_FUZZER_LINES "${line}")
  set_property(GLOBAL APPEND PROPERTY QM_FUZZER_TARGETS ${name})
endfunction()

# quillmere_add_benchmark(NAME sources... LIBS libs...): a Google Benchmark executable (not a test).
function(quillmere_add_benchmark name)
  if(NOT QM_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
