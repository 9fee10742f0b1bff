# Checks a manual page: man renders PAGE without a warning, its synopsis
# closes every bracket, and, when PROGRAM is given, the page names every
# option that `PROGRAM --help` lists.
#
#   cmake -DMAN=man -DPAGE=page.1 [-DPROGRAM=program] -P check_man_page.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                        ${MAN} --warnings -E UTF-8 -l ${PAGE}
                OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man ${PAGE} exited with ${code}:\n${warnings}")
endif()

# The synopsis (ОБЗОР, up to the next heading) closes every bracket it opens,
# and none before it is opened.
# Brackets would group the items of CMake's lists: they become braces first.
string(REPLACE "[" "{" lines "${rendered}")
string(REPLACE "]" "}" lines "${lines}")
string(REPLACE ";" "\\;" lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
set(in_synopsis FALSE)
set(depth 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^ОБЗОР")
    set(in_synopsis TRUE)
  elseif(in_synopsis AND line MATCHES "^[^ ]")
    break()
  elseif(in_synopsis)
    string(REGEX MATCHALL "[{}]" brackets "${line}")
    foreach(bracket IN LISTS brackets)
      if(bracket STREQUAL "{")
        math(EXPR depth "${depth} + 1")
      else()
        math(EXPR depth "${depth} - 1")
      endif()
      if(depth LESS 0)
        message(FATAL_ERROR "the synopsis of ${PAGE} closes a bracket it did not open:\n${line}")
      endif()
    endforeach()
  endif()
endforeach()
if(NOT in_synopsis OR NOT depth EQUAL 0)
  message(FATAL_ERROR "the synopsis of ${PAGE} leaves ${depth} bracket(s) open")
endif()

if(NOT DEFINED PROGRAM)
  return()
endif()
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help exited with ${code}")
endif()
# Options are the words that start with a dash after a blank, a comma, a bar
# or a bracket: "[--left|--right]", "-h, --help". Brackets would group list
# items, so they become blanks first.
string(REGEX REPLACE "[][|,]" " " help "${help}")
string(REGEX MATCHALL "[ \n]--?[a-z][-a-z]*" options "${help}")
list(TRANSFORM options STRIP)
list(REMOVE_DUPLICATES options)
if(NOT options)
  message(FATAL_ERROR "no options found in the output of --help:\n${help}")
endif()

file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page " ${page} ")
set(missing)
foreach(option ${options})
  if(NOT page MATCHES "[^-a-z]${option}[^-a-z]")
    list(APPEND missing ${option})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${PAGE} does not describe ${missing}, which --help lists")
endif()
list(LENGTH options count)
message(STATUS "${count} options of --help are all in the page: ${options}")
