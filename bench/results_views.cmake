# The results window's tab changes on a 2000-pattern run of the cluster program: the dendrogram
# tab (the view made and its groups reported to the run log) and the pseudo-pie tab (the
# dendrogram converted, the pies made). Run under xvfb-run -a.
if(TARGET trov_results AND TARGET views_test_fixture)
  add_executable(bench_results_views ${CMAKE_CURRENT_LIST_DIR}/results_views_bench.cpp)
  target_link_libraries(bench_results_views PRIVATE trov_results trov_shell views_test_fixture benchmark::benchmark)
  target_compile_definitions(bench_results_views PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
  add_dependencies(bench_results_views trovclus)
endif()
