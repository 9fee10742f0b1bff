# Runs the command line once and checks its exit code, standard output and
# standard error. Arguments (as -D): CLI, ARGS (the arguments joined by "@@"), EXIT_CODE,
# STDOUT (exact expected output, optional), STDERR_MATCH (a regex, optional),
# EXPECT (optional: standard output is parsed as JSON and each entry
# "path=value", entries joined by "@@", is checked; a path is member names and
# array indexes joined by "."; "path#=n" checks an array's or object's length).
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
if(NOT DEFINED EXPECT)
  return()
endif()
string(REPLACE "@@" ";" EXPECT "${EXPECT}")
string(JSON type ERROR_VARIABLE parseError TYPE "${out}")
if(parseError)
  message(FATAL_ERROR "not JSON: ${parseError}\nstdout:\n${out}")
endif()
foreach(entry IN LISTS EXPECT)
  string(FIND "${entry}" "=" equals)
  string(SUBSTRING "${entry}" 0 ${equals} path)
  math(EXPR valueStart "${equals} + 1")
  string(SUBSTRING "${entry}" ${valueStart} -1 expected)
  set(what GET)
  if(path MATCHES "#$")
    set(what LENGTH)
    string(REGEX REPLACE "#$" "" path "${path}")
  endif()
  string(REPLACE "." ";" keys "${path}")
  string(JSON actual ERROR_VARIABLE getError ${what} "${out}" ${keys})
  if(getError)
    message(FATAL_ERROR "${path}: ${getError}\nstdout:\n${out}")
  endif()
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${path} is \"${actual}\", expected \"${expected}\"\nstdout:\n${out}")
  endif()
endforeach()
