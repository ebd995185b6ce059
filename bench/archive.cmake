# Pattern databases: creating 4000 patterns of 2500 points and reading every record back.
add_executable(bench_archive ${CMAKE_CURRENT_LIST_DIR}/archive.cpp)
target_link_libraries(bench_archive PRIVATE talvex benchmark::benchmark)
if(TARGET trov_core)
  target_link_libraries(bench_archive PRIVATE trov_core)
  target_compile_definitions(bench_archive PRIVATE TROV_BENCH_CORE=1)
endif()
