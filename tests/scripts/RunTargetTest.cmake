# scripts/run builds one target and starts build/bin/vexo2; build/bin is to be a complete
# installation then. This reads the build graph (it builds nothing): every program and the
# library template must be reached from that target, and scripts/run must build that target.
#   cmake -DBUILD_DIR=... -DMAKE_PROGRAM=... -DRUN_SCRIPT=... -DTARGET=... -DFILES="a;b" -P RunTargetTest.cmake
# Exit code 77 (skipped) when the build is not a Ninja one.

cmake_minimum_required(VERSION 3.25)

if(NOT MAKE_PROGRAM MATCHES "ninja")
  message("SKIPPED: the build graph is read with ninja; this build uses ${MAKE_PROGRAM}")
  cmake_language(EXIT 77)
endif()

file(READ ${RUN_SCRIPT} run_text)
if(NOT run_text MATCHES "--target ${TARGET}[ \n]")
  message(FATAL_ERROR "scripts/run does not build the target ${TARGET}")
endif()

set(wanted)
foreach(f IN LISTS FILES)
  file(RELATIVE_PATH rel ${BUILD_DIR} ${f})
  list(APPEND wanted ${rel})
endforeach()

# Every node reached from TARGET through the graph's inputs (plain, implicit and order-only),
# not looking further behind a wanted file.
set(reached)
set(queue ${TARGET})
while(queue)
  list(POP_FRONT queue node)
  execute_process(COMMAND ${MAKE_PROGRAM} -C ${BUILD_DIR} -t query ${node}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    continue()  # a source file: no rule makes it
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  set(in_inputs FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  input:")
      set(in_inputs TRUE)
    elseif(line MATCHES "^  outputs:")
      set(in_inputs FALSE)
    elseif(in_inputs AND line MATCHES "^    (\\|\\| |\\| )?(.+)$")
      set(input ${CMAKE_MATCH_2})
      string(REGEX REPLACE "^\\$\\{cmake_ninja_workdir\\}" "" input "${input}")
      if(NOT input IN_LIST reached)
        list(APPEND reached ${input})
        # Only rules of the build's own folders matter; the compilers' inputs are left out.
        if(NOT input IN_LIST wanted AND NOT input MATCHES "\\.(cpp|h|o|a)$" AND NOT IS_ABSOLUTE "${input}")
          list(APPEND queue ${input})
        endif()
      endif()
    endif()
  endforeach()
endwhile()

set(missing)
foreach(rel IN LISTS wanted)
  if(NOT rel IN_LIST reached)
    list(APPEND missing ${rel})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${TARGET} does not build: ${missing}")
endif()
list(LENGTH FILES n)
message("${TARGET} builds all ${n} files: ${FILES}")
