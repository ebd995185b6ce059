# The preparation of a fragment run on a table of 4000 rows by 20 columns, and the fragment road
# on 1000 rows stage by stage (preparation; the cluster stage with the fragment cluster program,
# its start-up wait included). A timed program, not a Google Benchmark.
if(TARGET trov_runs AND TARGET dTROVv2)
  add_executable(bench_fragment_road ${CMAKE_CURRENT_LIST_DIR}/fragment_road_bench.cpp)
  target_link_libraries(bench_fragment_road PRIVATE trov_runs)
  target_compile_definitions(bench_fragment_road PRIVATE TROV_DTROV_PROGRAM="$<TARGET_FILE:dTROVv2>")
  add_dependencies(bench_fragment_road dTROVv2)
endif()
