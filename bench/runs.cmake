# The file work of a multi-dataset run at the size an edition takes (4000 files per data set):
# listing and counting a data folder, the run window's date sort, the data matrix of a numeric
# data set and the archive of an output folder.
if(TARGET trov_runs)
  add_executable(bench_runs ${CMAKE_CURRENT_LIST_DIR}/runs_bench.cpp)
  target_link_libraries(bench_runs PRIVATE trov_runs benchmark::benchmark)
  target_compile_definitions(bench_runs PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
