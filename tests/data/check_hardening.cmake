# Checks that a program is built hardened, as Debian builds its packages (and
# as lintian checks them): relro with every symbol bound at start-up, and, in
# an optimised build, libc's checked functions (__memcpy_chk and the like)
# where the compiler could not prove a call safe.
#
#   cmake -DREADELF=readelf -DPROGRAM=program -DOPTIMISED=ON|OFF -P check_hardening.cmake
execute_process(COMMAND ${READELF} --wide --dynamic --program-headers --dyn-syms ${PROGRAM}
                OUTPUT_VARIABLE elf RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${READELF} ${PROGRAM} exited with ${code}")
endif()
if(NOT elf MATCHES "GNU_RELRO")
  message(FATAL_ERROR "${PROGRAM} has no relro segment (link with -z relro)")
endif()
if(NOT elf MATCHES "BIND_NOW")
  message(FATAL_ERROR "${PROGRAM} binds its symbols lazily (link with -z now)")
endif()
if(OPTIMISED AND NOT elf MATCHES "__[a-z_]+_chk")
  message(FATAL_ERROR "${PROGRAM} calls no checked libc function (-D_FORTIFY_SOURCE=2)")
endif()
