# The JVM host test (tests/host): a real JVM from Debian's JDK loads the native
# library purrdash_android through a Java host class built here, and the C++ test
# drives both sides. The test binary links the library itself, not the game and
# engine archives the other test binaries get: one copy of each singleton, shared by
# the test and the natives that the JVM calls.
if(TARGET test_host)
  include(${CMAKE_SOURCE_DIR}/android/JavaHome.cmake)   # Java and JNI::JVM in this directory
  if(TARGET purrdash_android AND Java_FOUND AND TARGET JNI::JVM)
    include(${CMAKE_CURRENT_LIST_DIR}/HostJar.cmake)

    set_property(TARGET test_host PROPERTY LINK_LIBRARIES purrdash_android JNI::JVM GTest::gtest GTest::gtest_main
                 ${CMAKE_DL_LIBS})
    target_include_directories(test_host PRIVATE ${JNI_INCLUDE_DIRS})
    target_compile_definitions(test_host PRIVATE PURR_HOST_JAR="${host_jar}"
      PURR_ANDROID_LIBRARY="$<TARGET_FILE:purrdash_android>" PURR_HOST_CLASS="${PURR_HOST_CLASS_SLASHED}"
      PURR_PROBE_CLASS="${host_package}/HostProbe"
      PURR_ACTIVITY_SOURCE="${CMAKE_SOURCE_DIR}/android/app/src/main/java/org/purrdash/HostActivity.java")
    add_dependencies(test_host purr_host_jar)
  else()
    # Without a JDK the binary would not link: leave it out of the build.
    set_target_properties(test_host PROPERTIES EXCLUDE_FROM_ALL ON)
    message(STATUS "tests/host: no JDK; the JVM host test is not built")
  endif()
endif()
