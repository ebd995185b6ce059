# The database window: binding a database of 4000 records of 2500 points to the window (every
# record rewritten the first time, none the next) and removing 100 of its rows, offscreen.
if(TARGET trov_database AND TARGET trov_shell)
  add_executable(bench_database_window ${CMAKE_CURRENT_LIST_DIR}/database_window_bench.cpp)
  target_link_libraries(bench_database_window PRIVATE trov_database trov_shell benchmark::benchmark)
  target_compile_definitions(bench_database_window PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
