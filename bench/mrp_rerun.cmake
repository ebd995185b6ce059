# The results window's MRP rerun without its window: 4000 samples against 30 MRPs.
if(TARGET trov_runs)
  add_executable(bench_mrp_rerun ${CMAKE_CURRENT_LIST_DIR}/mrp_rerun_bench.cpp)
  target_link_libraries(bench_mrp_rerun PRIVATE trov_runs benchmark::benchmark)
  target_compile_definitions(bench_mrp_rerun PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
