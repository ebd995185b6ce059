# A one-set run of 1000 patterns through the run driver from a control file, time per stage, and
# the peer script on the same files.
add_executable(bench_run_driver ${CMAKE_CURRENT_LIST_DIR}/run_driver_bench.cpp)
target_link_libraries(bench_run_driver PRIVATE trov_runs)
target_compile_definitions(bench_run_driver PRIVATE TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}")
add_dependencies(bench_run_driver trovclus)
target_compile_definitions(bench_run_driver PRIVATE TROVCLUS_PROGRAM="$<TARGET_FILE:trovclus>")
target_compile_definitions(bench_run_driver PRIVATE TROV_PYTHON="${TROV_PYTHON}"
  TROV_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/run_peer.py")
