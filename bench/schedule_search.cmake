# Searching ten years of daily schedules.
if(TARGET veltra_schedules)
  add_executable(bench_schedule_search ${CMAKE_CURRENT_LIST_DIR}/bench_schedule_search.cpp)
  target_link_libraries(bench_schedule_search PRIVATE veltra_schedules benchmark::benchmark)
endif()
