# The toolkit's own resident memory for what the calendar shows, measured
# beside the calendar by resident_cost.sh; a program, not a benchmark.
if(TARGET veltra_app)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(resident_floor ${CMAKE_CURRENT_LIST_DIR}/resident_floor.cpp)
  target_link_libraries(resident_floor PRIVATE veltra_platform_qt Qt6::Widgets)
endif()
