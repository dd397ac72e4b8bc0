# Message catalogues.
#
#   organiser_pot(TARGET DOMAIN [SOURCES...] [KEYWORDS kw...])
#       extracts the texts marked with _() and N_() (and any further
#       xgettext keywords, such as "todo_alert:1") from SOURCES, or from
#       the target's own sources when none are given, into
#       <binary dir>/<TARGET>.pot for DOMAIN whenever a source changes.
#       The template is built with the target (part of "all").
include_guard(GLOBAL)

find_program(ORGANISER_XGETTEXT xgettext)

function(organiser_pot target domain)
  cmake_parse_arguments(P "" "" "SOURCES;KEYWORDS" ${ARGN})
  set(sources ${P_SOURCES} ${P_UNPARSED_ARGUMENTS})
  if(NOT sources)
    get_target_property(sources ${target} SOURCES)
  endif()
  if(NOT ORGANISER_XGETTEXT)
    message(WARNING "xgettext not found (package gettext): no ${target}.pot")
    return()
  endif()
  set(keywords --keyword=_ --keyword=N_)
  foreach(k IN LISTS P_KEYWORDS)
    list(APPEND keywords --keyword=${k})
  endforeach()
  set(abs)
  foreach(s IN LISTS sources)
    get_filename_component(a ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND abs ${a})
  endforeach()
  set(pot ${CMAKE_CURRENT_BINARY_DIR}/${target}.pot)
  add_custom_command(OUTPUT ${pot}
    COMMAND ${ORGANISER_XGETTEXT} --language=C++ --from-code=UTF-8 ${keywords}
            --package-name=${domain} --default-domain=${domain} --sort-by-file
            --output=${pot} ${abs}
    DEPENDS ${abs}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Extracting the texts of ${target} into ${target}.pot"
    VERBATIM)
  add_custom_target(${target}_pot ALL DEPENDS ${pot})
  add_dependencies(${target} ${target}_pot)
endfunction()
