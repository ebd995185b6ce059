# Pattern processing: background model, wavelet smoothing and peak search over many patterns.
add_executable(bench_processing ${CMAKE_CURRENT_LIST_DIR}/processing.cpp)
target_link_libraries(bench_processing PRIVATE talvex benchmark::benchmark)
