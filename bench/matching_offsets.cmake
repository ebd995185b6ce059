if(TARGET trov_results_core)
  add_executable(bench_matching_offsets ${CMAKE_CURRENT_LIST_DIR}/matching_offsets_bench.cpp)
  target_link_libraries(bench_matching_offsets PRIVATE trov_results_core benchmark::benchmark)
endif()
