# Imported targets for the outside libraries, found one way for every
# component:
#   org::fltk   FLTK 1.3 (the library only; FLTK's CMake package would
#               also want fluid, which nothing here uses)
#   org::x11    Xlib
#   org::db1    Berkeley DB 1.85 from Debian's libdb1-compat; only the
#               runtime library is packaged, its interface is our db1.h
#   org::obex   OpenOBEX 1.7 (pkg-config openobex)
# A target is made the first time a component asks for it. X11::X11 is
# made global, so every folder can name it (organiser_fuzz links it by hand).
include_guard(GLOBAL)

# X11::X11, global. FindX11 makes the target only where none is visible, and
# only the folder that made it may set it global: a later folder leaves it.
macro(_organiser_x11)
  find_package(X11 REQUIRED)
  get_target_property(_org_x11_global X11::X11 IMPORTED_GLOBAL)
  if(NOT _org_x11_global)
    set_target_properties(X11::X11 PROPERTIES IMPORTED_GLOBAL TRUE)
  endif()
endmacro()

function(organiser_need name)
  if(TARGET org::${name})
    return()
  endif()
  if(name STREQUAL "fltk")
    find_library(ORG_FLTK_LIBRARY fltk REQUIRED)
    find_path(ORG_FLTK_INCLUDE FL/Fl.H REQUIRED)
    _organiser_x11()
    add_library(org::fltk UNKNOWN IMPORTED GLOBAL)
    set_target_properties(org::fltk PROPERTIES
      IMPORTED_LOCATION ${ORG_FLTK_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${ORG_FLTK_INCLUDE}
      INTERFACE_LINK_LIBRARIES X11::X11)
  elseif(name STREQUAL "x11")
    _organiser_x11()
    add_library(org::x11 INTERFACE IMPORTED GLOBAL)
    set_target_properties(org::x11 PROPERTIES INTERFACE_LINK_LIBRARIES X11::X11)
  elseif(name STREQUAL "db1")
    find_library(ORG_DB1_LIBRARY NAMES libdb1.so.2
      PATHS /lib /usr/lib /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu NO_DEFAULT_PATH)
    if(NOT ORG_DB1_LIBRARY)
      message(FATAL_ERROR "libdb1.so.2 not found: install libdb1-compat")
    endif()
    add_library(org::db1 SHARED IMPORTED GLOBAL)
    set_target_properties(org::db1 PROPERTIES IMPORTED_LOCATION ${ORG_DB1_LIBRARY})
  elseif(name STREQUAL "obex")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ORG_OBEX REQUIRED IMPORTED_TARGET GLOBAL openobex)
    add_library(org::obex ALIAS PkgConfig::ORG_OBEX)
  else()
    message(FATAL_ERROR "organiser_need: unknown dependency ${name}")
  endif()
endfunction()
