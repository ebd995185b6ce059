# The graph widget: redraws of 8 series of 100,000 points in an 800-pixel plot, FastDraw on and
# off, drawn offscreen.
if(TARGET Vistrel AND TARGET trov_core)
  add_executable(bench_graph ${CMAKE_CURRENT_LIST_DIR}/graph_bench.cpp)
  target_link_libraries(bench_graph PRIVATE Vistrel trov_core talvex benchmark::benchmark)
  target_compile_definitions(bench_graph PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
