# Loading a data set of 4000 pattern files of 2500 points into its database through the run
# window, thumbnails off and on, and the per-record step on its own. Run it under xvfb-run so
# that the view is drawn by OpenGL.
if(TARGET trov_runs_qt)
  add_executable(bench_load_dataset ${CMAKE_CURRENT_LIST_DIR}/load_dataset_bench.cpp)
  target_link_libraries(bench_load_dataset PRIVATE trov_runs_qt benchmark::benchmark)
  target_compile_definitions(bench_load_dataset PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
