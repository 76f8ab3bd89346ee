# The stand-in session manager (session_end.cpp), for the end-to-end tests
# and bench/resident_cost.sh; defined by whichever of them comes first, and
# only where libSM and libICE are installed.
if(NOT TARGET session_end)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XSMP IMPORTED_TARGET sm ice)
  if(XSMP_FOUND)
    add_executable(session_end ${CMAKE_CURRENT_LIST_DIR}/session_end.cpp)
    target_link_libraries(session_end PRIVATE PkgConfig::XSMP)
  endif()
endif()
