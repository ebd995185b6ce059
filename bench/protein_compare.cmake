# The structure comparison of a matrix run: 500 structures of 300 residues, every pair
# superposed, on 1 and 8 threads, and the whole call with its files.
if(TARGET trov_protein_compare)
  add_executable(bench_protein_compare ${CMAKE_CURRENT_LIST_DIR}/protein_compare_bench.cpp)
  target_link_libraries(bench_protein_compare PRIVATE trov_protein_compare benchmark::benchmark)
  target_include_directories(bench_protein_compare PRIVATE ${PROJECT_SOURCE_DIR})
endif()
