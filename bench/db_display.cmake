# The database results window: opening it on a generated 4000-object numeric run and switching
# between its Data and Variables result sets, offscreen.
if(TARGET trov_results)
  add_executable(bench_db_display ${CMAKE_CURRENT_LIST_DIR}/db_display_bench.cpp)
  target_link_libraries(bench_db_display PRIVATE trov_results trov_shell benchmark::benchmark)
endif()
