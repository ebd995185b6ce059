# The results window's group listing and export and its well-label files on a 4000-pattern run
# of the cluster program (two runs of 2000 side by side): the groups of "membership.dat" read back from a view's table, listed
# and exported; "indexes.dat", the pie and dendrogram files relabelled; the automatic-run
# window's tear-down: the listing, "update.dat" and the take-over of a saved tree.
if(TARGET trov_results_core AND TARGET views_test_fixture)
  add_executable(bench_results_groups ${CMAKE_CURRENT_LIST_DIR}/results_groups_bench.cpp)
  target_link_libraries(bench_results_groups PRIVATE trov_results_core views_test_fixture benchmark::benchmark)
  add_dependencies(bench_results_groups trovclus)
endif()
