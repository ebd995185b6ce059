# The mask-region window's work over a database of 4000 processed records of 2500 points: Apply on
# every record and on the selected one, and Reset All, which re-processes each record by its own
# recorded steps. Qt-free, so it builds with the libraries.
if(TARGET trov_database_core)
  add_executable(bench_mask_regions ${CMAKE_CURRENT_LIST_DIR}/mask_regions_bench.cpp)
  target_link_libraries(bench_mask_regions PRIVATE trov_database_core benchmark::benchmark)
  target_compile_definitions(bench_mask_regions PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
endif()
