# Full-profile matching of a whole database against scipy's Spearman matrix of the same runs.
# A timed program, not a Google Benchmark: each size is run once, side by side with scipy.
add_executable(bench_full_profile_match ${CMAKE_CURRENT_LIST_DIR}/full_profile_match.cpp)
target_link_libraries(bench_full_profile_match PRIVATE talvex_obj)
target_compile_definitions(bench_full_profile_match PRIVATE
  TROV_PYTHON="${TROV_PYTHON}"
  TROV_BENCH_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/spearman_scipy.py")
