# File readers: reading 1000 diffractometer RAW files, through the library's reader and through
# the main program's loader by extension.
add_executable(bench_readers ${CMAKE_CURRENT_LIST_DIR}/readers.cpp)
target_link_libraries(bench_readers PRIVATE talvex benchmark::benchmark)
target_compile_definitions(bench_readers PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
if(TARGET trov_core)
  target_link_libraries(bench_readers PRIVATE trov_core)
  target_compile_definitions(bench_readers PRIVATE TROV_BENCH_CORE=1)
endif()
