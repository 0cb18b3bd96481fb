# The APK's own files (scripts/android-check --files-only): the CMake version Gradle
# pins against every minimum the APK's native build configures, the libraries the
# activity loads against those the native build makes, the assets and the launcher
# icons it packs (the icons of this build's asset tree). And the check's rules on
# small fixtures. The compile for the phone is make android-check, a step of make test.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND TARGET assets)
  add_test(NAME android_apk_files COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/android-check
           --files-only --desktop-build ${CMAKE_BINARY_DIR})
  add_test(NAME android_check_rules COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/android_check_test.py)
endif()

# The activity and its plain-Java classes compile, against stand-ins for the few Android
# and SDL classes they use (tests/android/standins; the SDK's android.jar is not here).
include(${CMAKE_SOURCE_DIR}/android/JavaHome.cmake)
if(Java_FOUND)
  file(GLOB_RECURSE standins CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/standins/*.java)
  file(GLOB activity_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/android/app/src/main/java/org/purrdash/*.java)
  add_test(NAME android_activity_compiles
           COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror -d ${CMAKE_CURRENT_BINARY_DIR}/activity-classes
                   ${standins} ${activity_sources})
endif()
