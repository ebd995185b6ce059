if(TARGET trovclus_core)
  add_executable(bench_dendrogram ${CMAKE_CURRENT_LIST_DIR}/dendrogram_bench.cpp)
  target_link_libraries(bench_dendrogram PRIVATE trovclus_core benchmark::benchmark)
endif()
