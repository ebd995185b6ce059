# The single-set results window: a hand-over of a "DATABASE" run of 4000 records and the
# grid tab's click, which closes the views and redraws sample 1. Run under xvfb-run -a.
if(TARGET trov_results AND TARGET views_test_fixture)
  add_executable(bench_basic_display ${CMAKE_CURRENT_LIST_DIR}/basic_display_bench.cpp)
  target_link_libraries(bench_basic_display PRIVATE trov_results trov_shell views_test_fixture benchmark::benchmark)
  target_compile_definitions(bench_basic_display PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
