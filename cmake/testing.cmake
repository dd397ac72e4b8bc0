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
#   organiser_fuzz(NAME SOURCES... [OBJECTS target...] [LIBS lib...]
#                  [INCLUDES dir...] [DEFINES def...] [CORPUS dir] [DICT file]
#                  [MAX_LEN bytes] [RUNS n] [SECONDS s])
#       a libFuzzer target (SOURCES hold LLVMFuzzerTestOneInput), built by
#       clang whatever the project's compiler is, with its own
#       AddressSanitizer and UndefinedBehaviorSanitizer; labels "fuzz" and
#       "nosan" (it is built in the plain build only). The C and C++ sources
#       of the OBJECTS targets are compiled in, instrumented, with their
#       include folders and definitions (those they get from their own
#       libraries too); LIBS (targets or -l flags) are linked as they are.
#       The test is tests/fuzz-run.sh: RUNS inputs (default 20000) from a
#       fixed seed, cut at SECONDS (default 30); it prints the seed, keeps
#       the log and the new inputs in <build folder>/NAME-runs/seed-<seed>/
#       and leaves a crashing input in <build folder>/NAME-artifacts.
#       A long random run by hand, and that run again:
#         ORGANISER_FUZZ_SECONDS=600 ctest --test-dir build -R NAME -V
#         ORGANISER_FUZZ_SEED=<seed> ORGANISER_FUZZ_RUNS=<runs> ... (as printed)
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
# programs themselves pass it on. The path is quoted: the sanitizers' option
# parser ends a value at white space, and a checkout may lie anywhere.
set(ORGANISER_X11_ENV
  "LSAN_OPTIONS=suppressions='${CMAKE_SOURCE_DIR}/tests/lsan-fltk.supp':fast_unwind_on_malloc=0")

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
    # cut_labels measures with orglib_fl's label rooms
    list(APPEND kits orglib_fl org::fltk)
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

find_program(ORGANISER_CLANG NAMES clang clang-14)
find_program(ORGANISER_CLANGXX NAMES clang++ clang++-14)

# Appends to the list OUT the link line of each library: a target's file
# and then, in turn, what it needs; flags, paths and generator expressions
# as they are, a plain name as -l<name>.
function(_organiser_fuzz_link out)
  set(line ${${out}})
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(lib ${CMAKE_MATCH_1})
    endif()
    if(TARGET ${lib})
      get_target_property(real ${lib} ALIASED_TARGET)
      if(real)
        set(lib ${real})
      endif()
      get_target_property(type ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND line $<TARGET_FILE:${lib}>)
        if(type STREQUAL "SHARED_LIBRARY" AND NOT imported)
          list(APPEND line -Wl,-rpath,$<TARGET_FILE_DIR:${lib}>)
        endif()
      endif()
      get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
      if(deps)
        _organiser_fuzz_link(line ${deps})
      endif()
    elseif(lib MATCHES "^(-|/|\\$<)")
      list(APPEND line ${lib})
    elseif(lib)
      list(APPEND line -l${lib})
    endif()
  endforeach()
  set(${out} ${line} PARENT_SCOPE)
endfunction()

function(organiser_fuzz name)
  cmake_parse_arguments(T "" "CORPUS;DICT;MAX_LEN;RUNS;SECONDS"
    "SOURCES;OBJECTS;LIBS;INCLUDES;DEFINES" ${ARGN})
  # The fuzzer carries its own sanitizers; the sanitizer build's objects
  # would bring a second runtime.
  if(SANITIZE OR NOT ORGANISER_CLANG OR NOT ORGANISER_CLANGXX)
    return()
  endif()
  set(sources)
  foreach(src IN LISTS T_SOURCES T_UNPARSED_ARGUMENTS)
    get_filename_component(src ${src} ABSOLUTE)
    list(APPEND sources ${src})
  endforeach()
  set(flags)
  set(c_std c11)
  foreach(t IN LISTS T_OBJECTS)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(srcs ${t} SOURCES)
    foreach(src IN LISTS srcs)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
      list(APPEND sources ${src})
    endforeach()
    get_target_property(ext ${t} C_EXTENSIONS)
    if(NOT ext STREQUAL "OFF")
      set(c_std gnu11)
    endif()
    set(inc "$<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>")
    set(def "$<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>")
    list(APPEND flags "$<$<BOOL:${inc}>:-I$<JOIN:${inc},$<SEMICOLON>-I>>"
      "$<$<BOOL:${def}>:-D$<JOIN:${def},$<SEMICOLON>-D>>")
  endforeach()
  foreach(t IN LISTS T_LIBS)
    if(TARGET ${t})
      set(inc "$<TARGET_PROPERTY:${t},INTERFACE_INCLUDE_DIRECTORIES>")
      list(APPEND flags "$<$<BOOL:${inc}>:-I$<JOIN:${inc},$<SEMICOLON>-I>>")
    endif()
  endforeach()
  foreach(dir IN LISTS T_INCLUDES)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND flags -I${dir})
  endforeach()
  foreach(def IN LISTS T_DEFINES)
    list(APPEND flags -D${def})
  endforeach()
  set(sanitize -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir)
  file(MAKE_DIRECTORY ${objdir})
  set(objects)
  set(linker ${ORGANISER_CLANG})
  set(i 0)
  foreach(src IN LISTS sources)
    get_filename_component(base ${src} NAME)
    set(obj ${objdir}/${i}-${base}.o)
    math(EXPR i "${i} + 1")
    if(src MATCHES "\\.c$")
      set(cc ${ORGANISER_CLANG} -std=${c_std} -Werror=implicit-function-declaration)
    else()
      set(cc ${ORGANISER_CLANGXX} -std=c++17)
      set(linker ${ORGANISER_CLANGXX})
    endif()
    add_custom_command(OUTPUT ${obj}
      COMMAND ${cc} -g -O1 -fno-omit-frame-pointer ${sanitize} ${flags}
        -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} DEPFILE ${obj}.d COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(libs)
  foreach(t IN LISTS T_OBJECTS)
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(deps)
      _organiser_fuzz_link(libs ${deps})
    endif()
  endforeach()
  _organiser_fuzz_link(libs ${T_LIBS})
  # A library stays after every library that needs it.
  list(REVERSE libs)
  list(REMOVE_DUPLICATES libs)
  list(REVERSE libs)
  set(bin ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${bin}
    COMMAND ${linker} ${sanitize} ${objects} ${libs} -o ${bin}
    DEPENDS ${objects} ${T_LIBS} COMMAND_EXPAND_LISTS VERBATIM
    COMMENT "Linking the fuzz target ${name} with clang")
  add_custom_target(${name} ALL DEPENDS ${bin})
  foreach(t IN LISTS T_OBJECTS T_LIBS)
    if(TARGET ${t})
      add_dependencies(${name} ${t})
    endif()
  endforeach()
  set(args ${bin} ${CMAKE_CURRENT_BINARY_DIR}/${name}-artifacts
    ${CMAKE_CURRENT_BINARY_DIR}/${name}-runs)
  if(NOT T_RUNS)
    set(T_RUNS 20000)
  endif()
  if(NOT T_SECONDS)
    set(T_SECONDS 30)
  endif()
  list(APPEND args ${T_RUNS} ${T_SECONDS})
  if(T_MAX_LEN)
    list(APPEND args -max_len=${T_MAX_LEN})
  endif()
  if(T_DICT)
    get_filename_component(dict ${T_DICT} ABSOLUTE)
    list(APPEND args -dict=${dict})
  endif()
  if(T_CORPUS)
    get_filename_component(corpus ${T_CORPUS} ABSOLUTE)
    list(APPEND args ${corpus})
  endif()
  organiser_script_test(${name} SCRIPT ${CMAKE_SOURCE_DIR}/tests/fuzz-run.sh
    ARGS ${args} LABELS fuzz nosan)
endfunction()
