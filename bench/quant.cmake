# Mixture analysis: 100 samples against 200 references of 2,500 points.
add_executable(bench_quant ${CMAKE_CURRENT_LIST_DIR}/quant.cpp)
target_link_libraries(bench_quant PRIVATE talvex_obj benchmark::benchmark)
