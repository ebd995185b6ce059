# The matching window: opening one on a database of 4000 records of 2500 points, offscreen
# (every record rewritten the first time, none the next).
if(TARGET trov_matching_gui AND TARGET trov_shell)
  add_executable(bench_match_window ${CMAKE_CURRENT_LIST_DIR}/match_window_bench.cpp)
  target_link_libraries(bench_match_window PRIVATE trov_matching_gui trov_shell benchmark::benchmark)
  target_compile_definitions(bench_match_window PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
