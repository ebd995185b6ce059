# The matching window's commands on large databases: match-all (all four tests) of 1000 and
# 4000 patterns of 2,500 points, and the single match and the mixture screening against 4000
# references. A timed program, each size run once.
add_executable(bench_matching ${CMAKE_CURRENT_LIST_DIR}/matching_bench.cpp)
target_link_libraries(bench_matching PRIVATE trov_matching)
target_compile_definitions(bench_matching PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
