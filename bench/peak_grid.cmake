# The peak comparison grid of a 4000-record database of 2500-point patterns made from the real
# data files.
if(TARGET trov_results_core)
  add_executable(bench_peak_grid ${CMAKE_CURRENT_LIST_DIR}/peak_grid_bench.cpp)
  target_link_libraries(bench_peak_grid PRIVATE trov_results_core benchmark::benchmark)
  target_compile_definitions(bench_peak_grid PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
