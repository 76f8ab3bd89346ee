# Painting the month grids: twelve full grids into offscreen images.
if(TARGET veltra_app)
  add_executable(bench_paint ${CMAKE_CURRENT_LIST_DIR}/bench_paint.cpp)
  target_link_libraries(bench_paint PRIVATE veltra_app benchmark::benchmark)
endif()
