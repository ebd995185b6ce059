# The automatic run's detailed report with the views' pictures on a 2000-pattern run of the
# cluster program. Run under xvfb-run -a.
if(TARGET trov_results AND TARGET views_test_fixture)
  add_executable(bench_autorun_report ${CMAKE_CURRENT_LIST_DIR}/autorun_report_bench.cpp)
  target_link_libraries(bench_autorun_report PRIVATE trov_results trov_shell views_test_fixture benchmark::benchmark)
  target_compile_definitions(bench_autorun_report PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
  add_dependencies(bench_autorun_report trovclus)
endif()
