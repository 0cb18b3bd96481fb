# The desktop tests link the desktop code; the session tests also run the executable.
if(TARGET test_desktop)
  target_link_libraries(test_desktop PRIVATE purrdash_desktop)
  add_dependencies(test_desktop purrdash)
  target_compile_definitions(test_desktop PRIVATE PURR_EXECUTABLE="$<TARGET_FILE:purrdash>")
endif()

# make perf in short: a few hundred frames headless and in a window under Xvfb; the
# script fails unless each run printed its frame stats and the picture was drawn. No
# time is judged (the figures come from make perf).
if(TARGET purrdash AND NOT PURR_SANITIZE)
  add_test(NAME perf_quick COMMAND ${CMAKE_SOURCE_DIR}/scripts/perf.sh --quick ${CMAKE_BINARY_DIR})
  set_tests_properties(perf_quick PROPERTIES ENVIRONMENT "PERF_OUT=${CMAKE_BINARY_DIR}/perf-quick")
endif()
