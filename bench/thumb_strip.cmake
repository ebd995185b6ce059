# The thumbnail strip: a thumbs folder of 1000 pictures listed and decoded at their shown size
# in the worker thread, offscreen.
if(TARGET trov_results)
  add_executable(bench_thumb_strip ${CMAKE_CURRENT_LIST_DIR}/thumb_strip_bench.cpp)
  target_link_libraries(bench_thumb_strip PRIVATE trov_results benchmark::benchmark)
endif()
