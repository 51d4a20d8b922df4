# cmake -P script: install, configure the consumer with find_package(Tessel), build it and run it.
file(REMOVE_RECURSE ${SCRATCH_DIR})
set(prefix ${SCRATCH_DIR}/prefix)

function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

run_step(${CMAKE_COMMAND} --install ${TESSEL_BUILD_DIR} --prefix ${prefix})
set(flags "")
if(SANITIZE)
  set(flags "-fsanitize=${SANITIZE}")
endif()
run_step(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${SCRATCH_DIR}/build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run_step(${CMAKE_COMMAND} --build ${SCRATCH_DIR}/build)
run_step(${SCRATCH_DIR}/build/consumer)
run_step(${SCRATCH_DIR}/build/consumer3d)
# The 2D program needs none of the 3D component's libraries.
execute_process(COMMAND ldd ${SCRATCH_DIR}/build/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE libraries)
if(NOT rc EQUAL 0 OR NOT libraries MATCHES "libc[.]so")
  message(FATAL_ERROR "ldd of the 2D consumer failed (${rc}): ${libraries}")
endif()
if(libraries MATCHES "Bullet|LinearMath|Recast|Detour|tinyobjloader")
  message(FATAL_ERROR "the 2D consumer links a 3D library:\n${libraries}")
endif()
