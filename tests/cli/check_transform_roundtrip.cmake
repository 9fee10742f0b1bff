# Saves a transformed grammar from the command line and compares it with the
# original through --compare: the written grammar loads back with the same
# language. Arguments (as -D): CLI, ARGS (the grammar's arguments joined by
# "@@"), LIST (the transformations), OUT (the file to write).
string(REPLACE "@@" ";" ARGS "${ARGS}")
execute_process(COMMAND ${CLI} ${ARGS} --transform ${LIST} RESULT_VARIABLE code OUTPUT_FILE ${OUT}
                ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "--transform ${LIST}: exit code ${code}\n${err}")
endif()
execute_process(COMMAND ${CLI} ${ARGS} --length 8 --all-rules --compare ${OUT} --unbounded
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  file(READ ${OUT} written)
  message(FATAL_ERROR "the saved grammar differs (exit ${code}):\n${out}${err}\nfile:\n${written}")
endif()
