# The match-all stage of a run's data set: all four tests on 1000 and 4000 patterns of 2,500
# points made from the real files, on 1 and 8 threads, as a data set's stage and as an
# automatic run's. A timed program, each case run once.
if(TARGET trov_runs)
  add_executable(bench_dataset_match_all ${CMAKE_CURRENT_LIST_DIR}/dataset_match_all_bench.cpp)
  target_link_libraries(bench_dataset_match_all PRIVATE trov_runs)
  target_compile_definitions(bench_dataset_match_all PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
