# The checker's unit tests link its library (the binary itself is made by
# tests/CMakeLists.txt), and the checker proves the shipped levels fair.
if(TARGET test_tools_levelcheck)
  target_link_libraries(test_tools_levelcheck PRIVATE levelcheck_lib)
endif()
if(TARGET levelcheck)
  # At least 4 frames of slack everywhere keeps later edits as fair as the design.
  add_test(NAME levelcheck_shipped_levels
           COMMAND levelcheck --min-margin 4 ${CMAKE_SOURCE_DIR}/assets/map)
endif()
