# Install rules and packages (CPack): a Debian package on Linux, a zip archive per Windows architecture.
# scripts/package builds them all.
#
# Linux: vsthost into <prefix>/bin, its man page, the README and the licence into <prefix>/share; the plug-in
# into a folder VST hosts scan: <prefix>/lib/vst, or ~/.vst when the prefix lies in the home folder (a
# per-user install such as `cmake --install build/release --prefix ~/.local`; cmake/InstallPlugin.cmake).
# Windows: the DLL, vsthost.exe, a short read-me and the licence side by side at the top of the prefix.

set(QM_VENDOR "Orvantil")
set(QM_PRODUCT "Quillmarrow 2")

# qm_add_version_info(<target> <description>): a VERSIONINFO resource (product, version, vendor, description)
# in a Windows DLL or program, shown in Explorer's properties and read by hosts' plug-in managers.
function(qm_add_version_info target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(QM_FILE_TYPE VFT_APP)
  set(QM_FILE_NAME ${target}.exe)
  if(type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
    set(QM_FILE_TYPE VFT_DLL)
    set(QM_FILE_NAME ${target}.dll)
  endif()
  set(QM_FILE_BASE ${target})
  set(QM_FILE_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

qm_add_version_info(Quillmarrow2 "${QM_PRODUCT} stereo reverb (VST 2 plug-in)")
qm_add_version_info(vsthost "vsthost, a command-line VST 2 host")

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QM_WINDOWS_ARCH win64)
    set(QM_WINDOWS_NAME "64-bit Windows (x64)")
    set(QM_WINDOWS_HOSTS "64-bit DAWs (most current ones)")
    set(QM_WINDOWS_FOLDERS "  C:\\Program Files\\Common Files\\VST2  or  C:\\Program Files\\VstPlugins")
    set(QM_WINDOWS_OTHER_BUILD "A 32-bit DAW needs the 32-bit archive (win32) instead.")
  else()
    set(QM_WINDOWS_ARCH win32)
    set(QM_WINDOWS_NAME "32-bit Windows (x86)")
    set(QM_WINDOWS_HOSTS "32-bit DAWs (a 64-bit DAW loads it only through a bridge)")
    set(QM_WINDOWS_FOLDERS
      "  C:\\Program Files (x86)\\Common Files\\VST2  or  C:\\Program Files (x86)\\VstPlugins")
    set(QM_WINDOWS_OTHER_BUILD "A 64-bit DAW wants the 64-bit archive (win64) instead.")
  endif()
  set(readme ${PROJECT_BINARY_DIR}/packaging/README.txt)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${readme} @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt NEWLINE_STYLE CRLF)
  install(TARGETS Quillmarrow2 vsthost RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${readme} ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Quillmarrow2-${PROJECT_VERSION}-${QM_WINDOWS_ARCH}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CMAKE_INSTALL_DOCDIR share/doc/quillmarrow2 CACHE PATH "Documentation folder (README, licence)")
  include(GNUInstallDirs)
  install(TARGETS vsthost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  qm_install_plugin(FORMAT vst FILES $<TARGET_FILE:Quillmarrow2>)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES doc/panel.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)  # the README's picture

  # The man page from vsthost's own --help (help2man), with every command's help as its own section.
  find_program(QM_HELP2MAN help2man)
  find_program(QM_GZIP gzip)
  if(QM_HELP2MAN AND QM_GZIP)
    set(man ${PROJECT_BINARY_DIR}/packaging/vsthost.1)
    add_custom_command(
      OUTPUT ${man}.gz
      COMMAND ${CMAKE_COMMAND} -DVSTHOST=$<TARGET_FILE:vsthost> -DHELP2MAN=${QM_HELP2MAN} -DGZIP=${QM_GZIP}
              -DOUTPUT=${man} -P ${PROJECT_SOURCE_DIR}/cmake/MakeManPage.cmake
      DEPENDS vsthost ${PROJECT_SOURCE_DIR}/cmake/MakeManPage.cmake
      COMMENT "Writing the vsthost man page"
      VERBATIM)
    add_custom_target(vsthost_man ALL DEPENDS ${man}.gz)
    install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "help2man or gzip not found: no vsthost man page")
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME quillmarrow2)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  # The packaged files are staged through DESTDIR with the real prefix, so the plug-ins go to
  # /usr/lib/vst and /usr/lib/lv2 whatever folder the build tree is in.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_PREFIX /usr)  # the prefix of the staged install (DESTDIR mode)
endif()
set(CPACK_STRIP_FILES ON)

set(CPACK_PACKAGE_VENDOR "${QM_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${QM_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo reverb VST 2 plug-in, with a command-line VST 2 host")
# The long description; the summary is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quillmarrow 2 is a stereo reverb: pre-delay, up to eight damped comb filters in twenty size types,\n"
  "bass cut, stereo all-pass diffusion, gate, sleep and a look-ahead output limiter, with 21 factory\n"
  "programs and a 400 x 300 panel. The plug-in is installed into /usr/lib/vst, where Linux VST hosts\n"
  "such as Ardour find it. vsthost inspects VST 2 plug-ins, renders audio files through them, saves\n"
  "and loads their state and benchmarks them.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
