# The results grid: a generated 4000 x 4000 "correlations.txt" read into the grid's model and
# a scroll to the last cell, offscreen.
if(TARGET trov_results)
  add_executable(bench_results_grid ${CMAKE_CURRENT_LIST_DIR}/results_grid_bench.cpp)
  target_link_libraries(bench_results_grid PRIVATE trov_results benchmark::benchmark)
endif()
