if(TARGET trovclus_core)
  add_executable(bench_cluster_run ${CMAKE_CURRENT_LIST_DIR}/cluster_run_bench.cpp)
  target_link_libraries(bench_cluster_run PRIVATE trovclus_core benchmark::benchmark)
endif()
