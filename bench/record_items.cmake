# Loading pattern files of 1,000 to 100,000 items: the cost must grow with the item count alone.
add_executable(bench_record_items ${CMAKE_CURRENT_LIST_DIR}/record_items.cpp)
target_link_libraries(bench_record_items PRIVATE talvex benchmark::benchmark)
