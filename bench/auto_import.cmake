# An automatic run's import and examination of 4000 files of 2500 points without waiting
# between files (ZTdowait 0): files per second and the time spent waiting.
if(TARGET trov_runs)
  add_executable(bench_auto_import ${CMAKE_CURRENT_LIST_DIR}/auto_import_bench.cpp)
  target_link_libraries(bench_auto_import PRIVATE trov_runs benchmark::benchmark)
  target_compile_definitions(bench_auto_import PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
