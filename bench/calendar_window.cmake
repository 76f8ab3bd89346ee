# Painting the month grids: twelve full grids into offscreen images.
if(TARGET veltra_gui AND TARGET veltra_calendar_store)
  add_executable(bench_paint ${CMAKE_CURRENT_LIST_DIR}/bench_paint.cpp)
  target_link_libraries(bench_paint PRIVATE veltra_gui veltra_calendar_store benchmark::benchmark)
endif()
