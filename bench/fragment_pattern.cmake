if(TARGET zentrovogl_core)
  add_executable(bench_fragment_pattern ${CMAKE_CURRENT_LIST_DIR}/fragment_pattern_bench.cpp)
  target_link_libraries(bench_fragment_pattern PRIVATE zentrovogl_core benchmark::benchmark)
endif()
