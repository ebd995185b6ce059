# Known phases and mixtures of a data set at an edition's size: 4000 samples, 200 known phases.
if(TARGET trov_runs)
  add_executable(bench_dataset_mixtures ${CMAKE_CURRENT_LIST_DIR}/dataset_mixtures_bench.cpp)
  target_link_libraries(bench_dataset_mixtures PRIVATE trov_runs benchmark::benchmark)
  target_compile_definitions(bench_dataset_mixtures PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
