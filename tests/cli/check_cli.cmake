# Runs the command line once and checks its exit code, standard output and
# standard error. Arguments (as -D): CLI, ARGS (the arguments joined by "@@"), EXIT_CODE,
# STDOUT (exact expected output, optional), STDERR_MATCH (a regex, optional).
string(REPLACE "@@" ";" ARGS "${ARGS}")
execute_process(
  COMMAND ${CLI} ${ARGS}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT code STREQUAL EXIT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT)
  string(REPLACE "|" "\n" expected "${STDOUT}")
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "stdout:\n${out}\nexpected:\n${expected}")
  endif()
endif()
if(DEFINED STDERR_MATCH AND NOT err MATCHES "${STDERR_MATCH}")
  message(FATAL_ERROR "stderr:\n${err}\ndoes not match: ${STDERR_MATCH}")
endif()
