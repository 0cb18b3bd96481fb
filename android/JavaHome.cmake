# Finds Debian's JDK (javac, jni.h, the server libjvm.so) for the android library and
# the JVM host test. FindJNI of CMake 3.25 does not know Java 17's layout, so
# JAVA_HOME is set from the real path of javac, two levels up. /usr/bin comes first:
# a JDK unpacked outside dpkg may sit elsewhere on the PATH.
if(NOT PURR_JAVA_HOME)
  find_program(PURR_JAVAC javac PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT PURR_JAVAC)
    find_program(PURR_JAVAC javac)
  endif()
  if(PURR_JAVAC)
    file(REAL_PATH ${PURR_JAVAC} javac_real)
    get_filename_component(java_bin ${javac_real} DIRECTORY)
    get_filename_component(java_home ${java_bin} DIRECTORY)
    set(PURR_JAVA_HOME ${java_home} CACHE PATH "The JDK used for JNI and the JVM host test")
  endif()
endif()
if(PURR_JAVA_HOME)
  set(JAVA_HOME ${PURR_JAVA_HOME})
  set(Java_JAVAC_EXECUTABLE ${PURR_JAVA_HOME}/bin/javac CACHE FILEPATH "")
  set(Java_JAVA_EXECUTABLE ${PURR_JAVA_HOME}/bin/java CACHE FILEPATH "")
  set(Java_JAR_EXECUTABLE ${PURR_JAVA_HOME}/bin/jar CACHE FILEPATH "")
endif()
find_package(Java COMPONENTS Development)
find_package(JNI COMPONENTS JVM)
