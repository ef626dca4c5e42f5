# run(EXPECTED_RC ARGS...): runs tessamura-render (${RENDER}) in ${WORK} and fails the test
# unless it exits with EXPECTED_RC; a failure must print one line of its own and nothing else,
# a success nothing on stderr.
function(run expected_rc)
  execute_process(COMMAND ${RENDER} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err WORKING_DIRECTORY ${WORK})
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "tessamura-render ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  # A failure prints one line of our own that names the cause, and nothing else: no line of a
  # decoding library or of Qt before or after it. A success prints nothing on stderr.
  if(NOT expected_rc EQUAL 0 AND NOT err MATCHES "^tessamura-render: [^\n]+\n$")
    message(FATAL_ERROR "tessamura-render ${ARGN}: expected one error line, got:\n${err}")
  endif()
  if(expected_rc EQUAL 0 AND NOT err STREQUAL "")
    message(FATAL_ERROR "tessamura-render ${ARGN}: printed on stderr:\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
