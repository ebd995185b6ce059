# The automatic-run and single-set results windows: a hand-over of a "DATABASE" run of 4000
# records (the sample information of every record), the six view tabs on a 2000-pattern run of
# the cluster program and the single-set window's grid tab. Run under xvfb-run -a.
if(TARGET trov_results AND TARGET views_test_fixture)
  add_executable(bench_auto_display ${CMAKE_CURRENT_LIST_DIR}/auto_display_bench.cpp)
  target_link_libraries(bench_auto_display PRIVATE trov_results trov_shell views_test_fixture benchmark::benchmark)
  target_compile_definitions(bench_auto_display PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
  add_dependencies(bench_auto_display trovclus)
endif()
