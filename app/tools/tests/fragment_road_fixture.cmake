# Makes the fragment road's inputs in ROOT and runs "trov_classify --fragments" once on each, the
# output folders and the printed results kept beside them (ROOT/<input>/output, classify.txt).
# Without the real data folder DATA the numeric table cannot be made: the inputs tool says so,
# naming the folder, and only the carboxylate hits are run.
file(REMOVE_RECURSE "${ROOT}")
execute_process(COMMAND "${INPUTS}" "${ROOT}" "${DATA}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT status EQUAL 0)
  if(IS_DIRECTORY "${DATA}" OR NOT err MATCHES "not all readable in ${DATA}" OR NOT EXISTS "${ROOT}/carboxylate/X.cor")
    message(FATAL_ERROR "the road's inputs were not made (${status}):\n${err}")
  endif()
  message("${err}")
endif()
set(runs carboxylate/X.cor)
if(EXISTS "${ROOT}/numeric/families.dat")
  list(PREPEND runs numeric/families.dat)
endif()
foreach(input IN LISTS runs)
  get_filename_component(folder "${ROOT}/${input}" DIRECTORY)
  execute_process(COMMAND "${TOOL}" --fragments "${ROOT}/${input}" --output "${folder}/output"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 480)
  file(WRITE "${folder}/classify.txt" "${out}")
  message("${out}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "trov_classify --fragments ${input} ended with status ${status}:\n${err}")
  endif()
endforeach()
