# Warnings and sanitizer flags for our own targets only; system and third-party
# headers are included as SYSTEM so they do not trip -Werror.
function(talmora_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12's optimiser gives false reports on standard-library code: moved
  # std::optional / std::variant members as maybe uninitialized or uninitialized
  # (GCC bug 80635), std::string copies as overlapping (GCC bug 105329) and vector
  # growth as out of bounds (GCC bug 107852). Debug builds keep all these checks as
  # errors; optimised builds still print them.
  target_compile_options(${target} PRIVATE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized -Wno-restrict
    -Wno-error=uninitialized -Wno-error=array-bounds>)
  # UBSan's vptr check cannot run in a program that loads WebKitGTK: JavaScriptCore, built
  # without RTTI, calls the std::shared_ptr code that our programs export (gmodule links
  # them with --export-dynamic), and the check takes its objects for broken ones of ours
  # ("object has invalid vptr" in _Sp_counted_base when a page's context is released).
  if(TALMORA_BUILD_DESKTOP AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*(undefined|vptr)")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-sanitize=vptr>)
  endif()
endfunction()

# TALMORA_TEST_WHOLE_PROGRAMS: each unit and integration test program is one CTest test
# that runs all its cases in one process, instead of one process for each case (the
# test command's sanitizer builds, where starting a program costs about a CPU second).
# Desktop tests keep one process for each case.
option(TALMORA_TEST_WHOLE_PROGRAMS
       "Run each unit/integration test program as one CTest test named after it" OFF)

# Adds a GoogleTest executable and registers its cases with CTest.
# Usage: talmora_add_test(name SOURCES a.cpp b.cpp LIBS x y [LABELS l1 l2])
function(talmora_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  talmora_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # TIMEOUT: seconds after which each test of the program counts as hung.
  set(timeout)
  if(T_TIMEOUT)
    set(timeout TIMEOUT ${T_TIMEOUT})
  endif()
  if(TALMORA_TEST_WHOLE_PROGRAMS AND NOT "desktop" IN_LIST T_LABELS)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 --gtest_also_run_disabled_tests
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 900)
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" ${timeout} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Adds a Google Benchmark executable (not run by the tests).
function(talmora_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  talmora_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # `benchmarks` builds them all (the test command's release pass).
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
endfunction()
