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
