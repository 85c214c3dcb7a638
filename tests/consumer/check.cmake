# Installs the build into a scratch prefix, then builds the consumer against
# it with CMake and with pkg-config, runs both, and runs the installed host
# on a short script. Nothing points at the build tree: the installed files
# must be enough. Everything runs in a folder of its own (the library writes
# its INI file in the current folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/run)
set(prefix ${WORK}/prefix)
set(clean_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=TALLOWBRINDSEY_TRACE)

# Runs a command; its standard output goes to the variable named by OUT.
function(run)
  cmake_parse_arguments(arg "" "OUT" "" ${ARGN})
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${WORK}/run
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${arg_UNPARSED_ARGUMENTS}\n${out}${err}")
  endif()
  if(arg_OUT)
    set(${arg_OUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# CMake: find_package and one target, nothing else.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer -B ${WORK}/build -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${clean_env} ${WORK}/build/consumer)

# pkg-config: the compiler and the package's flags, nothing else.
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG} --cflags --libs tallowbrindsey OUT flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} ${SOURCE}/tests/consumer/main.cpp -o ${WORK}/consumer-pc ${flags})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR} ${WORK}/consumer-pc)

# The installed host finds the library by its own run path.
file(WRITE ${WORK}/session.tb "init\nsend 1 0001\nterminate\n")
run(${clean_env} ${prefix}/bin/tallowbrindsey --transcript -- ${WORK}/session.tb OUT transcript)
set(expected "init -> (no answer)\nsend 1 0001 -> 1,0|2,0|3,0|4,0|5,|6,0\nterminate -> (no answer)\n")
if(NOT transcript STREQUAL expected)
  message(FATAL_ERROR "the installed host answered:\n${transcript}\nexpected:\n${expected}")
endif()
