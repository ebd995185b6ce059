# make_fragment_road_inputs given a data folder without the real RAW files (an empty one, as an
# installed tree or a moved clone leaves it): the carboxylate hits are written, the numeric table
# is not, the message names that table and the folder looked in, and the status is not 0.
file(REMOVE_RECURSE "${ROOT}")
set(empty "${ROOT}/no real files here")
file(MAKE_DIRECTORY "${empty}")
execute_process(COMMAND "${INPUTS}" "${ROOT}/inputs" "${empty}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "the inputs tool ended with status 0 without the real files:\n${out}${err}")
endif()
if(NOT err MATCHES "not all readable in ${empty}" OR NOT err MATCHES "families\\.dat was not written")
  message(FATAL_ERROR "the message does not name the folder looked in and the table not written:\n${out}${err}")
endif()
if(EXISTS "${ROOT}/inputs/numeric/families.dat")
  message(FATAL_ERROR "a numeric table was written without the real files")
endif()
foreach(file X.cor X.fgd X.cqs)
  if(NOT EXISTS "${ROOT}/inputs/carboxylate/${file}")
    message(FATAL_ERROR "the carboxylate hits' ${file} was not written")
  endif()
endforeach()
file(REMOVE_RECURSE "${ROOT}")
