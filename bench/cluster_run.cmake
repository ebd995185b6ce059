# Whole clusterF calls on the realistic matrix (mixtures of the measured patterns, made by the
# engine tests' fixture through the pattern library's readers) and on the eight-phase matrix,
# timed once each beside R's comparable work. A timed program, not a Google Benchmark.
if(TARGET trovclus_core)
  add_executable(bench_cluster_run ${CMAKE_CURRENT_LIST_DIR}/cluster_run_bench.cpp
                 ${PROJECT_SOURCE_DIR}/cluster/engine/tests/realistic_matrix.cpp)
  target_link_libraries(bench_cluster_run PRIVATE trovclus_core talvex_obj Eigen3::Eigen)
  target_compile_definitions(bench_cluster_run PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
