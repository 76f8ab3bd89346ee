# Per-call costs of the almanac exports.
if(TARGET hoshimi)
  add_executable(bench_almanac ${CMAKE_CURRENT_LIST_DIR}/bench_almanac.cpp)
  target_link_libraries(bench_almanac PRIVATE hoshimi benchmark::benchmark benchmark::benchmark_main)
endif()
