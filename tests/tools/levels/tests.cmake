# The level tools' tests link the conversion library and run the tools around it:
# Tiled's own programs (tiled, tmxrasterizer; scripts/setup installs them), the
# previewer and the checker. The checker also proves the shipped levels fair as Tiled
# maps, exported from assets/map as a designer exports them.
if(TARGET test_tools_levels)
  target_link_libraries(test_tools_levels PRIVATE levels_convert)
  target_compile_definitions(test_tools_levels PRIVATE
    PURR_LEVELPREVIEW="$<TARGET_FILE:levelpreview>" PURR_LEVELCHECK="$<TARGET_FILE:levelcheck>")
endif()
if(TARGET levels AND TARGET levelcheck)
  add_test(NAME levels_export_shipped
           COMMAND levels export --force --assets ${PURR_TEST_ASSETS} ${CMAKE_SOURCE_DIR}/assets/map
                   ${CMAKE_BINARY_DIR}/test-maps)
  set_tests_properties(levels_export_shipped PROPERTIES FIXTURES_SETUP shipped_maps)
  add_test(NAME levelcheck_shipped_maps COMMAND levelcheck --min-margin 4 ${CMAKE_BINARY_DIR}/test-maps)
  set_tests_properties(levelcheck_shipped_maps PROPERTIES FIXTURES_REQUIRED shipped_maps)
endif()
