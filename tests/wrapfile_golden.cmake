# The wrapfile program against the golden start-up file: given the instructions paragraph as one
# line, it must write the lines the golden file shows.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DGOLDEN=... -DWORK=... -P this
# EMULATOR runs a cross-built program (wine); empty, the program runs as it is.
# file(READ) drops the CRs: the file's lines end in CR LF, and so must wrapfile's.
file(READ ${GOLDEN} golden)
# The heading, its blank line, then the paragraph's lines up to the next blank line.
if(NOT golden MATCHES "\\* Loading Information \\*\n\n(([^\n]+\n)+)\n")
  message(FATAL_ERROR "${GOLDEN} has no instructions paragraph")
endif()
string(REPLACE "\n" "\r\n" expected "${CMAKE_MATCH_1}")
string(REPLACE "\n" "" paragraph "${CMAKE_MATCH_1}")
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/in.txt "${paragraph}")
file(WRITE ${WORK}/expected.txt "${expected}")
file(REMOVE ${WORK}/out.txt)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${WORK}/in.txt ${WORK}/out.txt
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wrapfile failed (exit: ${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/expected.txt ${WORK}/out.txt
                RESULT_VARIABLE differ)
if(differ)
  file(READ ${WORK}/out.txt written)
  message(FATAL_ERROR "wrapfile's lines differ from the golden file's instructions.\n"
                      "Expected:\n${expected}\nWritten:\n${written}")
endif()
string(REGEX MATCHALL "\n" lines "${expected}")
list(LENGTH lines count)
message("wrapfile: ${count} lines, as in the golden file")
