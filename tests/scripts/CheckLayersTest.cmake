# Runs scripts/check-layers over one tree and holds its answer: with EXPECT empty the tree must
# pass (exit 0, nothing printed); else the check must fail (exit 1) and name EXPECT.
#   cmake -DPYTHON=... -DSCRIPT=... -DTREE=... [-DEXPECT=...] -P CheckLayersTest.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${PYTHON} ${SCRIPT} ${TREE} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(EXPECT STREQUAL "")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "the check failed (exit ${rc}) on a tree whose arrows all run down")
  endif()
  return()
endif()
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the check answered ${rc}, not 1, on a tree with an upward arrow")
endif()
string(FIND "${out}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the check did not name: ${EXPECT}")
endif()
