# The packer's tests link its library (the test binary itself is made by tests/CMakeLists.txt).
if(TARGET test_tools_sheetpack)
  target_link_libraries(test_tools_sheetpack PRIVATE sheetpack_lib)
endif()
