# Batch screening of a generated folder tree of 10,000 pattern files (ten folders of 1000 noisy,
# shifted mixtures of the real patterns) against one reference: files screened per second.
if(TARGET trov_runs)
  add_executable(bench_batch_screening ${CMAKE_CURRENT_LIST_DIR}/batch_screening_bench.cpp)
  target_link_libraries(bench_batch_screening PRIVATE trov_runs benchmark::benchmark)
  target_compile_definitions(bench_batch_screening PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
