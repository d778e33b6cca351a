# cmake -DOBJDUMP=<objdump> -DIMAGE=<file.dll|exe> [-DEXPORTS=<name;name>] -P CheckPeImage.cmake
#
# Fails unless the Windows image imports only DLLs that every Windows installation ships (so the
# runtime libraries really are linked in statically) and, when EXPORTS is given, exports exactly those
# names, undecorated (a host finds its entry points by these plain names).
cmake_minimum_required(VERSION 3.22)

set(system_dlls
  advapi32 bcrypt comctl32 comdlg32 crypt32 gdi32 imm32 kernel32 msimg32 msvcrt ntdll ole32 oleaut32
  shell32 shlwapi user32 uxtheme version winmm wininet ws2_32)

execute_process(COMMAND ${OBJDUMP} -p ${IMAGE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${IMAGE} failed")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(imports)
set(exports)
set(in_export_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "DLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  elseif(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(in_export_names TRUE)
  elseif(in_export_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_export_names)
    set(in_export_names FALSE)
  endif()
endforeach()

set(failed FALSE)
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST system_dlls)
    message(SEND_ERROR "${IMAGE} imports ${dll}, which is not a Windows system DLL")
    set(failed TRUE)
  endif()
endforeach()
message(STATUS "imports: ${imports}")

if(DEFINED EXPORTS)
  list(SORT exports)
  set(expected ${EXPORTS})
  list(SORT expected)
  if(NOT exports STREQUAL expected)
    message(SEND_ERROR "${IMAGE} exports '${exports}', expected exactly '${expected}'")
    set(failed TRUE)
  endif()
  message(STATUS "exports: ${exports}")
endif()
if(failed)
  message(FATAL_ERROR "${IMAGE}: import/export check failed")
endif()
