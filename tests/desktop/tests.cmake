# The desktop tests link the desktop code; the session tests also run the executable.
if(TARGET test_desktop)
  target_link_libraries(test_desktop PRIVATE purrdash_desktop)
  add_dependencies(test_desktop purrdash)
  target_compile_definitions(test_desktop PRIVATE PURR_EXECUTABLE="$<TARGET_FILE:purrdash>")
endif()
