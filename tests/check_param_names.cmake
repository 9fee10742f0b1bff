# Checks that GoogleTest prints every parameterised case by a readable name:
# no test of PROGRAMS is listed with its parameter dumped as bytes
# ("GetParam() = 24-byte object <…>"), which a row type without a printer
# gets (see tests/param_rows.h).
#
#   cmake -DPROGRAMS=a;b -P check_param_names.cmake   (the list joined by "@@")
string(REPLACE "@@" ";" programs "${PROGRAMS}")
set(dumped)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${program} --gtest_list_tests OUTPUT_VARIABLE listed
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests exited with ${code}")
  endif()
  if(listed MATCHES "-byte object <")
    get_filename_component(name ${program} NAME)
    list(APPEND dumped ${name})
  endif()
endforeach()
if(dumped)
  message(FATAL_ERROR "parameters dumped as bytes in the tests of ${dumped}: "
                      "give their row type a name and `using chaingen::param_rows::PrintTo;`")
endif()
