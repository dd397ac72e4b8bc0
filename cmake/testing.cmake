# Test helpers shared by every component. Call them inside if(BUILD_TESTING).
#
#   organiser_gtest(NAME SOURCES... [LIBS ...] [LABELS ...])
#       a GoogleTest executable run as one CTest test (label "unit"); the
#       fixtures of tests/support (test_support.h: TempDirTest, TempHomeTest,
#       Capture) are on its include path.
#   organiser_x11_gtest(NAME [FLTK] SOURCES... [LIBS ...] [LABELS ...])
#       a GoogleTest executable that maps windows (labels "unit" and "x11"):
#       linked with the display guard (tests/support/x11_guard.h), with FLTK
#       also with the window helpers of tests/support/x11_fixture.h; run on
#       a private Xvfb (tests/xvfb-run.sh) with ORGANISER_X11_ENV.
#   organiser_x11_test(NAME COMMAND cmd args... [LABELS ...])
#       runs cmd on a private Xvfb display of its own (label "x11"), with
#       ORGANISER_X11_ENV.
#   organiser_script_test(NAME SCRIPT path [ARGS ...] [LABELS ...])
#       runs a shell driver with bash (label "e2e"); drivers use
#       tests/checks.sh for their checks and tests/private-ns.sh for fixed
#       system paths.
#
# Labels: "x11" needs Xvfb, "ns" needs root for unshare, "nosan" is skipped in
# the sanitizer build, "fuzz" is a bounded fuzz run, "bench" is never run by
# the test command.
set(ORGANISER_XVFB_RUN ${CMAKE_SOURCE_DIR}/tests/xvfb-run.sh)
set(ORGANISER_TEST_SUPPORT ${CMAKE_SOURCE_DIR}/tests/support)

# The environment of every test on an X display. FLTK, Xlib and the font
# libraries keep some memory until exit; the leak checker of the sanitizer
# build is told so here, with full stacks (fast unwinding loses the frames
# that tell the toolkit's blocks from ours). Script tests that start such
# programs themselves pass it on.
set(ORGANISER_X11_ENV
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-fltk.supp:fast_unwind_on_malloc=0")

function(organiser_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${ORGANISER_TEST_SUPPORT})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "unit;${T_LABELS}")
endfunction()

function(organiser_x11_gtest name)
  cmake_parse_arguments(T "FLTK" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(support ${ORGANISER_TEST_SUPPORT}/x11_guard.cpp)
  organiser_need(x11)
  set(kits org::x11)
  if(T_FLTK)
    organiser_need(fltk)
    list(APPEND support ${ORGANISER_TEST_SUPPORT}/x11_fixture.cpp)
    list(APPEND kits org::fltk)
  endif()
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS} ${support})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${kits} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${ORGANISER_TEST_SUPPORT})
  add_test(NAME ${name} COMMAND ${ORGANISER_XVFB_RUN} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "unit;x11;${T_LABELS}"
    ENVIRONMENT "${ORGANISER_X11_ENV}")
endfunction()

function(organiser_x11_test name)
  cmake_parse_arguments(T "" "" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${ORGANISER_XVFB_RUN} ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "x11;${T_LABELS}"
    ENVIRONMENT "${ORGANISER_X11_ENV}")
endfunction()

function(organiser_script_test name)
  cmake_parse_arguments(T "" "SCRIPT" "ARGS;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS "e2e;${T_LABELS}")
endfunction()
