# The multi-dataset results window: opening a window on a "DATABASE" data set of 4000 records
# (list, tabs, signal test, labels, the sample information of every record), offscreen.
if(TARGET trov_results)
  add_executable(bench_results_window ${CMAKE_CURRENT_LIST_DIR}/results_window_bench.cpp)
  target_link_libraries(bench_results_window PRIVATE trov_results trov_shell benchmark::benchmark)
  target_compile_definitions(bench_results_window PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
