# Shared build rules: warnings, sanitizers, tests and benchmarks for every module of the tree.
include_guard(GLOBAL)
include(GoogleTest)

set(TVHOST_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(TVHOST_WERROR)
  list(APPEND TVHOST_WARNINGS -Werror)
endif()

if(TVHOST_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis under the sanitizers reports uninitialised reads inside libstdc++ headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TVHOST_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()

# Every binary of the build tree lands in one place so tests and tools find each other.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# tvhost_warnings(target): our own code compiles clean with warnings on.
function(tvhost_warnings target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE ${TVHOST_WARNINGS})
endfunction()

# tvhost_test(NAME LABEL label SOURCES ... [LIBS ...] [ENV k=v ...] [TIMEOUT s])
# A GoogleTest binary whose cases each become a ctest test with the deliverable's label. Each test
# process gets a private runtime directory and path root from tvhost_test_main.
function(tvhost_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "tvhost_test(${name}) needs a LABEL")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  tvhost_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tvhost_test_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENV}")
endfunction()

# tvhost_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark binary; not run by ctest.
function(tvhost_bench name)
  if(NOT TVHOST_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  tvhost_warnings(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing/include)
endfunction()

# tvhost_fuzz(NAME SOURCES ... [LIBS ...] CORPUS dir [DICT file] LABEL label RUNS n)
# A fuzz target (its sources define LLVMFuzzerTestOneInput): libFuzzer under clang, the mutation
# driver of platform/testing/fuzz otherwise. A short fixed run over the corpus is a ctest test;
# longer runs are made by hand (-max_total_time=SECONDS).
function(tvhost_fuzz name)
  cmake_parse_arguments(F "" "CORPUS;DICT;LABEL;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_LABEL OR NOT F_CORPUS OR NOT F_RUNS)
    message(FATAL_ERROR "tvhost_fuzz(${name}) needs a LABEL, a CORPUS and RUNS")
  endif()
  add_executable(${name} ${F_SOURCES})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing/fuzz/fuzz_driver.cpp)
  endif()
  tvhost_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing/fuzz/include)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(options -runs=${F_RUNS} -seed=7)
  if(F_DICT)
    list(APPEND options -dict=${F_DICT})
  endif()
  # libFuzzer writes what it finds to the first folder: one in the build tree, not the corpus.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name}_short COMMAND ${name} ${options} ${found} ${F_CORPUS})
  set_tests_properties(${name}_short PROPERTIES LABELS ${F_LABEL} TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/host/lsan.supp:print_suppressions=0")
endfunction()

# tvhost_add_subdirectories([EXCLUDE name...]): adds every child folder that has a CMakeLists.txt.
function(tvhost_add_subdirectories)
  cmake_parse_arguments(S "" "" "EXCLUDE" ${ARGN})
  file(GLOB children CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir ${child} DIRECTORY)
    if(NOT dir IN_LIST S_EXCLUDE)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
