if(TARGET zentrovogl_impl)
  add_executable(bench_tree_window ${CMAKE_CURRENT_LIST_DIR}/tree_window_bench.cpp)
  target_link_libraries(bench_tree_window PRIVATE zentrovogl_impl benchmark::benchmark Qt6::Test)
endif()
