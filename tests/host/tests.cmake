# The JVM host tests (tests/host): a real JVM from Debian's JDK loads the native
# library through a Java host class built here, and the C++ test drives both sides.
# A test binary links the library itself, not the game and engine archives the other
# test binaries get: one copy of each singleton, shared by the test and the natives
# that the JVM calls.
#   test_host        the desktop JVM's branch (purrdash_android): headless, this build's assets
#   test_host_phone  the phone's branch (purrdash_android_phone, android/host's stand-in
#                    for SDL's Android functions)
include(${CMAKE_SOURCE_DIR}/android/JavaHome.cmake)   # Java and JNI::JVM in this directory
foreach(pair test_host:purrdash_android test_host_phone:purrdash_android_phone)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 test)
  list(GET pair 1 library)
  if(NOT TARGET ${test})
    continue()
  endif()
  if(TARGET ${library} AND Java_FOUND AND TARGET JNI::JVM)
    include(${CMAKE_CURRENT_LIST_DIR}/HostJar.cmake)
    set_property(TARGET ${test} PROPERTY LINK_LIBRARIES ${library} JNI::JVM SDL2::SDL2 GTest::gtest GTest::gtest_main
                 ${CMAKE_DL_LIBS})
    if(NOT test STREQUAL "test_host")   # tests/host/*.cpp are test_host's own
      target_sources(${test} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HostJvm.cpp)
    endif()
    target_include_directories(${test} PRIVATE ${JNI_INCLUDE_DIRS})
    target_compile_definitions(${test} PRIVATE PURR_HOST_JAR="${host_jar}"
      PURR_ANDROID_LIBRARY="$<TARGET_FILE:${library}>" PURR_HOST_CLASS="${PURR_HOST_CLASS_SLASHED}"
      PURR_PROBE_CLASS="${host_package}/HostProbe" PURR_PHONE_ASSETS="${PURR_TEST_ASSETS}"
      PURR_ACTIVITY_SOURCE="${CMAKE_SOURCE_DIR}/android/app/src/main/java/org/purrdash/HostActivity.java")
    add_dependencies(${test} purr_host_jar)
  else()
    # Without a JDK (or the library) the binary would not link: leave it out of the build.
    set_target_properties(${test} PROPERTIES EXCLUDE_FROM_ALL ON)
    message(STATUS "tests/host: no JDK or no ${library}; ${test} is not built")
  endif()
endforeach()
