# A save and a whole load at 1,000 to 100,000 schedule lines.
if(TARGET veltra_schedules)
  add_executable(bench_schedule_scale ${CMAKE_CURRENT_LIST_DIR}/bench_schedule_scale.cpp)
  target_link_libraries(bench_schedule_scale PRIVATE veltra_schedules benchmark::benchmark)
endif()
