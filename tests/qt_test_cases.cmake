# cmake -D config=<file> -D out=<file> -P qt_test_cases.cmake
#
# Lists the test functions of a Qt Test program (run after it is linked)
# and writes one CTest test per function into `out`. `config` sets program,
# launcher (the command the program runs under, or empty), prefix and
# list_name (the list of the names, for the properties set after).
include("${config}")

# Only the listing: no display, no leak check (the test object is never run).
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${program}" -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE "${out}")
  message(FATAL_ERROR "${program} -functions failed (${rc}):\n${errors}")
endif()

set(command "")
foreach(word IN LISTS launcher ITEMS "${program}")
  string(APPEND command " [==[${word}]==]")
endforeach()

string(REPLACE "\n" ";" lines "${listing}")
set(text "set(${list_name} \"\")\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(name "${prefix}${CMAKE_MATCH_1}")
    string(APPEND text "add_test([==[${name}]==]${command} [==[${CMAKE_MATCH_1}]==])\n"
      # Qt Test's totals: something skipped and nothing failed is a skip.
      "set_tests_properties([==[${name}]==] PROPERTIES "
      "SKIP_REGULAR_EXPRESSION [==[Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped]==])\n"
      "list(APPEND ${list_name} [==[${name}]==])\n")
  endif()
endforeach()
file(WRITE "${out}" "${text}")
