# `glimmet_test_programs` is everything `make test` builds: the C++ test
# programs and the programs the tests start (the browser tests start
# glimmet-server, glimmet-cloud and glimmet-fakes). A new test program:
#   add_executable(foo_tests tests/a_test.cpp tests/b_test.cpp)
#   target_link_libraries(foo_tests PRIVATE glimmet_foo)
#   glimmet_test_program(foo_tests)
add_custom_target(glimmet_test_programs)

# Test code is built for build speed: batches of eight and -O1 (the
# programs under test keep their -O2 and batches of four).
function(glimmet_test_code target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endfunction()

# Links the shared test support and GoogleTest's main, reuses the tests'
# precompiled header, joins glimmet_test_programs and lets CTest find its
# cases (NO_DISCOVERY for a program that registers its own add_test).
function(glimmet_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_DISCOVERY" "" "")
  target_link_libraries(${target} PRIVATE glimmet_test_support GTest::gtest_main)
  glimmet_test_code(${target})
  target_precompile_headers(${target} REUSE_FROM glimmet_test_support)
  add_dependencies(glimmet_test_programs ${target})
  if(NOT arg_NO_DISCOVERY)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# Programs the tests start as child processes.
function(glimmet_tests_start)
  add_dependencies(glimmet_test_programs ${ARGN})
endfunction()

# Every program that links GoogleTest joins glimmet_test_programs, however it
# was added; called once at the end of the top-level CMakeLists.txt.
function(glimmet_collect_test_programs directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    # (Benchmarks link the test support too, but not GoogleTest.)
    if(type STREQUAL "EXECUTABLE" AND libraries MATCHES "GTest::")
      add_dependencies(glimmet_test_programs ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    glimmet_collect_test_programs(${subdirectory})
  endforeach()
endfunction()
