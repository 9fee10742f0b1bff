# Pipes two trees in DOT (the first and the witness of an ambiguous chain with
# an erasing rule, quotes and a backslash among the symbols) into Graphviz's
# dot and fails on any exit code or message. Arguments (as -D): CLI, DOT.
foreach(which first second)
  # (No value may end in a backslash: it would escape the list's separator.)
  set(args --nonterminals S --terminals "\\a\"" --rule "S=aSa" --rule "S=SS" --rule "S=\\\""
           --rule "S=#" --length 10 --tree "a\\\"a\\\"")
  if(which STREQUAL "second")
    list(APPEND args --second)
  endif()
  execute_process(
    COMMAND ${CLI} ${args} --format dot
    COMMAND ${DOT} -Tsvg
    RESULTS_VARIABLE codes
    OUTPUT_VARIABLE svg
    ERROR_VARIABLE err)
  if(NOT codes STREQUAL "0;0" OR NOT err STREQUAL "" OR NOT svg MATCHES "</svg>")
    message(FATAL_ERROR "${which} tree: exit codes ${codes}\n${err}")
  endif()
endforeach()
