# Fails when the options tests load a Qt library: the options models must run without Qt.
execute_process(COMMAND ldd ${BINARY} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${BINARY}")
endif()
if(libraries MATCHES "libQt")
  message(FATAL_ERROR "${BINARY} loads Qt:\n${libraries}")
endif()
message(STATUS "no Qt library in ${BINARY}")
