# Runs a test program that must fail in a given way, as a CTest test:
#   cmake -DPROGRAM=<program> -DARGS=<arguments> -DEXPECT=<text> -P QoExpectFailure.cmake
# Passes when the program ends with a failure exit code (not by a signal), its
# output holds EXPECT and GoogleTest's failed-test line, and no sanitizer
# reported anything.
execute_process(COMMAND "${PROGRAM}" ${ARGS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")

if(NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${PROGRAM} did not end normally: ${rc}")
endif()
if(rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} passed; it should have failed")
endif()
string(FIND "${out}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the output does not say: ${EXPECT}")
endif()
string(FIND "${out}" "[  FAILED  ]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no test reported a failure")
endif()
string(FIND "${out}" "Sanitizer" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a sanitizer reported an error")
endif()
