if(TARGET trovclus_core)
  add_executable(bench_read_correlations ${CMAKE_CURRENT_LIST_DIR}/read_correlations_bench.cpp)
  target_link_libraries(bench_read_correlations PRIVATE trovclus_core benchmark::benchmark)
endif()
