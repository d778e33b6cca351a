# qm_install_plugin(FORMAT vst|lv2 [SUBDIR <folder>] [COMPONENT <name>] FILES <file>...): installs plug-in
# files where hosts of that format look for them. The folder is chosen when installing, so the prefix given
# to `cmake --install --prefix` counts:
#   - QM_VST_INSTALL_DIR / QM_LV2_INSTALL_DIR, when set, name it;
#   - a prefix inside the home folder is a per-user install: ~/.vst or ~/.lv2 (hosts scan those, not
#     ~/.local/lib/vst);
#   - any other prefix, and every staged install (DESTDIR, as packages are made): <prefix>/lib/vst or
#     <prefix>/lib/lv2.
# SUBDIR is a folder inside that one (an LV2 bundle). Run as a script by the install step, it does the copy.
if(CMAKE_SCRIPT_MODE_FILE OR DEFINED QM_PLUGIN_FORMAT)
  set(dir "${CMAKE_INSTALL_PREFIX}/lib/${QM_PLUGIN_FORMAT}")
  if(QM_PLUGIN_DIR)
    set(dir "${QM_PLUGIN_DIR}")
  elseif("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "")
    file(REAL_PATH "$ENV{HOME}" home)
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    if(EXISTS "${prefix}")
      file(REAL_PATH "${prefix}" prefix)
    endif()
    string(FIND "${prefix}/" "${home}/" at)
    if(at EQUAL 0)
      set(dir "$ENV{HOME}/.${QM_PLUGIN_FORMAT}")
    endif()
  endif()
  if(QM_PLUGIN_SUBDIR)
    string(APPEND dir "/${QM_PLUGIN_SUBDIR}")
  endif()
  foreach(file IN LISTS QM_PLUGIN_FILES)
    set(type FILE)
    if(file MATCHES "\\.(so|dll)$")
      set(type MODULE)
    endif()
    file(INSTALL DESTINATION "${dir}" TYPE ${type} FILES "${file}")
  endforeach()
  return()
endif()

set(QM_VST_INSTALL_DIR "" CACHE PATH
  "Folder for the VST 2 plug-in (empty: <prefix>/lib/vst, or ~/.vst for a prefix in the home folder)")
set(QM_LV2_INSTALL_DIR "" CACHE PATH
  "Folder for LV2 bundles (empty: <prefix>/lib/lv2, or ~/.lv2 for a prefix in the home folder)")
set(QM_INSTALL_PLUGIN_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(qm_install_plugin)
  cmake_parse_arguments(ARG "" "FORMAT;SUBDIR;COMPONENT" "FILES" ${ARGN})
  string(TOUPPER "${ARG_FORMAT}" format)
  set(component)
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT})
  endif()
  install(CODE "set(QM_PLUGIN_FORMAT ${ARG_FORMAT})
set(QM_PLUGIN_SUBDIR \"${ARG_SUBDIR}\")
set(QM_PLUGIN_DIR \"${QM_${format}_INSTALL_DIR}\")
set(QM_PLUGIN_FILES \"${ARG_FILES}\")
include(\"${QM_INSTALL_PLUGIN_SCRIPT}\")" ${component})
endfunction()
