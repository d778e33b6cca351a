# Installs the Linux plug-in (QM_PLUGIN_FILE) where VST hosts look for it; run by `cmake --install`
# (cmake/Packaging.cmake). QM_VST_DIR, when set, names the folder. Otherwise a prefix inside the home folder
# is a per-user install, which goes to ~/.vst (hosts scan it; they do not scan ~/.local/lib/vst); any
# other prefix, and every staged install (DESTDIR, as packages are made), puts it in <prefix>/lib/vst.
set(dir "${CMAKE_INSTALL_PREFIX}/lib/vst")
if(QM_VST_DIR)
  set(dir "${QM_VST_DIR}")
elseif("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "")
  file(REAL_PATH "$ENV{HOME}" home)
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  if(EXISTS "${prefix}")
    file(REAL_PATH "${prefix}" prefix)
  endif()
  string(FIND "${prefix}/" "${home}/" at)
  if(at EQUAL 0)
    set(dir "$ENV{HOME}/.vst")
  endif()
endif()
file(INSTALL DESTINATION "${dir}" TYPE MODULE FILES "${QM_PLUGIN_FILE}")
