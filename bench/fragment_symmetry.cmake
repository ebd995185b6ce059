# The fragment front end's symmetry correction and symmetry mapping at their largest sizes,
# timed once each. A timed program, not a Google Benchmark.
if(TARGET dtrovfront_core)
  add_executable(bench_fragment_symmetry ${CMAKE_CURRENT_LIST_DIR}/fragment_symmetry_bench.cpp)
  target_link_libraries(bench_fragment_symmetry PRIVATE dtrovfront_core)
endif()
