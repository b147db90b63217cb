# Builds one tree of tests/fixtures/layers (or takes a built build folder) and runs
# scripts/check-layers over it, holding its answer: with EXPECT empty the tree must pass (exit 0,
# nothing printed); else the check must fail (exit 1) and name EXPECT.
#   cmake -DPYTHON=... -DSCRIPT=... -DCMAKE=... -DGENERATOR=... -DMAKE_PROGRAM=... [-DEXPECT=...]
#         (-DTREE=<fixture tree> -DHARNESS=<tests/fixtures/layers> -DWORK=<its build folder>
#          -DCXX=<compiler> [-DTHEN=<option> -DEXPECT_THEN=...] | -DBUILD=<a built build folder>)
#         -P CheckLayersTest.cmake
# A fixture's build folder is configured once and reused by later runs; the CMake query the check
# reads is left in it first, so the first configure answers it. With THEN, the tree is built and
# checked with that option of its own off (EXPECT), then configured again with it on, built
# again in the same folder and checked once more (EXPECT_THEN): the second check sees the build
# as a developer's build folder is after the change.

cmake_minimum_required(VERSION 3.25)

function(configure_fixture)
  execute_process(COMMAND ${CMAKE} -S ${HARNESS} -B ${WORK} -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
                          -DCMAKE_CXX_COMPILER=${CXX} -DFIXTURE=${TREE} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "the fixture tree did not configure:\n${out}${err}")
  endif()
endfunction()

function(build_fixture)
  execute_process(COMMAND ${CMAKE} --build ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fixture tree did not build:\n${out}${err}")
  endif()
endfunction()

function(check expect)
  execute_process(COMMAND ${PYTHON} ${SCRIPT} --cmake ${CMAKE} ${tree_args} ${BUILD}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  message("${out}${err}")
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
      message(FATAL_ERROR "the check failed (exit ${rc}) on a tree whose arrows all run down")
    endif()
    return()
  endif()
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "the check answered ${rc}, not 1, on a tree with an upward arrow")
  endif()
  string(FIND "${out}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name: ${expect}")
  endif()
endfunction()

set(tree_args)
if(DEFINED TREE)
  set(BUILD ${WORK})
  set(tree_args --tree ${TREE})
  if(NOT EXISTS ${WORK}/CMakeCache.txt)
    file(WRITE ${WORK}/.cmake/api/v1/query/client-vexo-layers/codemodel-v2 "")
    configure_fixture()
  endif()
  if(DEFINED THEN)
    configure_fixture(-D${THEN}=OFF)
  endif()
  build_fixture()
endif()
check("${EXPECT}")
if(DEFINED THEN)
  configure_fixture(-D${THEN}=ON)
  build_fixture()
  check("${EXPECT_THEN}")
endif()
