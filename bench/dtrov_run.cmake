# Whole runs of the fragment cluster program on data matrices made from the measured patterns
# (mixtures, by the engine tests' fixture through the pattern library's readers), timed stage by
# stage. A timed program, not a Google Benchmark.
if(TARGET dtrov_core)
  add_executable(bench_dtrov_run ${CMAKE_CURRENT_LIST_DIR}/dtrov_run_bench.cpp
                 ${PROJECT_SOURCE_DIR}/cluster/engine/tests/realistic_matrix.cpp)
  target_link_libraries(bench_dtrov_run PRIVATE dtrov_core talvex_obj Eigen3::Eigen)
  target_compile_definitions(bench_dtrov_run PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
