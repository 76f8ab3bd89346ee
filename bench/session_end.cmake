# The stand-in session manager that resident_cost.sh ends a session with.
include(${PROJECT_SOURCE_DIR}/tests/support/session_end.cmake)
