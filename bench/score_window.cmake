if(TARGET zentrovogl_impl)
  add_executable(bench_score_window ${CMAKE_CURRENT_LIST_DIR}/score_window_bench.cpp)
  target_link_libraries(bench_score_window PRIVATE zentrovogl_impl benchmark::benchmark Qt6::Test)
endif()
