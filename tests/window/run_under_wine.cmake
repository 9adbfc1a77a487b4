# Runs one Qt Test program under wine: cmake -DPROGRAM=... -DEMULATOR=... -DOUTPUT=... -P this.
# QTest writes nothing to an output wine redirects, so it writes OUTPUT, printed here; the
# test fails when the program does, or when it wrote no results at all.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -o ${OUTPUT},txt RESULT_VARIABLE result)
if(NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} wrote no test results (exit: ${result})")
endif()
file(READ ${OUTPUT} log)
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (exit: ${result})")
endif()
