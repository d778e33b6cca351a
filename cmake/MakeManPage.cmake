# cmake -DVSTHOST=<vsthost> -DHELP2MAN=<help2man> -DGZIP=<gzip> -DOUTPUT=<vsthost.1> -P MakeManPage.cmake
#
# Writes vsthost's man page with help2man from `vsthost --help`, adding each command's --help as a section
# of its own, and compresses it reproducibly (OUTPUT.gz).
set(commands info render state bench editor)
set(include "")
foreach(command IN LISTS commands)
  execute_process(COMMAND ${VSTHOST} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${VSTHOST} ${command} --help failed")
  endif()
  string(TOUPPER "${command}" title)
  # Keep the help's own line breaks and indentation: .nf (no fill) around it; a leading dot or
  # backslash would be read as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND include "[COMMAND ${title}]\n.nf\n${help}.fi\n\n")
endforeach()
set(includeFile ${OUTPUT}.include)
file(WRITE ${includeFile} "${include}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 "--name=a command-line VST 2 host"
          --include=${includeFile} --output=${OUTPUT} ${VSTHOST}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${VSTHOST}")
endif()
execute_process(COMMAND ${GZIP} -9 -n -f ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT}")
endif()
