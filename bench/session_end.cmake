# The stand-in session manager that resident_cost.sh ends a session with,
# when the tests (which define it too) are not built.
if(NOT TARGET session_end)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XSMP IMPORTED_TARGET sm ice)
  if(XSMP_FOUND)
    add_executable(session_end ${PROJECT_SOURCE_DIR}/tests/support/session_end.cpp)
    target_link_libraries(session_end PRIVATE PkgConfig::XSMP)
  endif()
endif()
