# Configures the parent project in a fresh folder, builds its program and runs it.
# Debug without debug information: the check is that the parent configures, builds and links.
file(REMOVE_RECURSE ${PARENT_BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${PARENT_SOURCE} -B ${PARENT_BINARY} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0" -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DZORVEK_DIR=${ZORVEK_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the parent project failed")
endif()
set(jobs $ENV{JOBS})
if(NOT jobs)
  set(jobs 3)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${PARENT_BINARY} --target embed_probe --parallel ${jobs}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the parent project's program failed")
endif()
execute_process(COMMAND ${PARENT_BINARY}/embed_probe RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the parent project's program failed (${rc})")
endif()
