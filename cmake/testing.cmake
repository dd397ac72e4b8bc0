# Test helpers shared by every component.
#
#   organiser_gtest(NAME SOURCES... [LIBS ...] [LABELS ...])
#       a GoogleTest executable run as one CTest test.
#   organiser_x11_test(NAME COMMAND cmd args... [LABELS ...])
#       runs cmd on a private Xvfb display of its own (tests/xvfb-run.sh).
#   organiser_script_test(NAME SCRIPT path [ARGS ...] [LABELS ...])
#       runs a shell driver with bash.
#
# Labels: "x11" needs Xvfb, "ns" needs root for unshare, "nosan" is skipped in
# the sanitizer build, "fuzz" is a bounded fuzz run, "bench" is never run by
# the test command.
set(ORGANISER_XVFB_RUN ${CMAKE_SOURCE_DIR}/tests/xvfb-run.sh)

function(organiser_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "unit;${T_LABELS}")
endfunction()

function(organiser_x11_test name)
  cmake_parse_arguments(T "" "" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${ORGANISER_XVFB_RUN} ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "x11;${T_LABELS}")
endfunction()

function(organiser_script_test name)
  cmake_parse_arguments(T "" "SCRIPT" "ARGS;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS "e2e;${T_LABELS}")
endfunction()
