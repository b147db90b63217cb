# scripts/run builds one target and starts build/bin/vexo2; build/bin is to be a complete
# installation then. This reads the build graph (it builds nothing): every program and the
# library template must be reached from that target, and scripts/run must build that target.
#   cmake -DBUILD_DIR=... -DMAKE_PROGRAM=... -DRUN_SCRIPT=... -DTARGET=... -DFILES="a;b" -P RunTargetTest.cmake
# Exit code 77 (skipped) when the build is not a Ninja one.
# The graph is read in one call, whatever its size: a read of the graph per node took a minute on
# a busy machine. The processor time of the whole check (this script and what it ran) is held
# under MAX_CPU_SECONDS (default 5; one read takes a fraction of a second), a bound a busy machine
# does not stretch as it stretches the time on the clock.

cmake_minimum_required(VERSION 3.25)

if(NOT MAKE_PROGRAM MATCHES "ninja")
  message("SKIPPED: the build graph is read with ninja; this build uses ${MAKE_PROGRAM}")
  cmake_language(EXIT 77)
endif()
if(NOT DEFINED MAX_CPU_SECONDS)
  set(MAX_CPU_SECONDS 5)
endif()

file(READ ${RUN_SCRIPT} run_text)
if(NOT run_text MATCHES "--target ${TARGET}[ \n]")
  message(FATAL_ERROR "scripts/run does not build the target ${TARGET}")
endif()

# Every node reached from TARGET through the inputs of its rules (plain, implicit and
# order-only), each printed once as a node of the graph: "0x..." [label="path"].
execute_process(COMMAND ${MAKE_PROGRAM} -C ${BUILD_DIR} -t graph ${TARGET}
                OUTPUT_VARIABLE graph ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ninja could not read the build graph of ${TARGET}:\n${err}")
endif()

set(missing)
foreach(f IN LISTS FILES)
  file(RELATIVE_PATH rel ${BUILD_DIR} ${f})
  string(FIND "${graph}" "[label=\"${rel}\"]" at_relative)
  string(FIND "${graph}" "[label=\"${f}\"]" at_absolute)
  if(at_relative EQUAL -1 AND at_absolute EQUAL -1)
    list(APPEND missing ${rel})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${TARGET} does not build: ${missing}")
endif()

# The processor time of this process and the children it waited for (fields 14 to 17 of its
# stat, after the name in parentheses), in clock ticks.
execute_process(COMMAND getconf CLK_TCK OUTPUT_VARIABLE ticks OUTPUT_STRIP_TRAILING_WHITESPACE)
file(READ /proc/self/stat stat)
string(REGEX REPLACE "^.*\\) " "" stat "${stat}")
string(REPLACE " " ";" stat "${stat}")
list(SUBLIST stat 11 4 times)
list(JOIN times "+" sum)
math(EXPR used_ms "(${sum}) * 1000 / ${ticks}")
math(EXPR max_ms "${MAX_CPU_SECONDS} * 1000")
if(used_ms GREATER max_ms)
  message(FATAL_ERROR "reading the build graph took ${used_ms} ms of processor time, more than ${MAX_CPU_SECONDS} s")
endif()
list(LENGTH FILES n)
message("${TARGET} builds all ${n} files (${used_ms} ms of processor time): ${FILES}")
