# The jar of the Java host that the JVM host test and the chaos driver load: the
# recording host class, with the activity's methods (tests/host/java/HostActivity),
# the activity's quit question (QuitQuestion) and the test's probe (HostProbe), made
# once for the build. Needs Java (android/
# JavaHome.cmake); sets host_jar (the jar's path) and host_package (its package,
# slashed) in the including scope.
include(UseJava)
string(REGEX REPLACE "/[^/]*$" "" host_package "${PURR_HOST_CLASS_SLASHED}")
if(NOT TARGET purr_host_jar)
  string(REGEX REPLACE "^.*/" "" HOST_NAME "${PURR_HOST_CLASS_SLASHED}")
  string(REPLACE "/" "." HOST_PACKAGE "${host_package}")
  set(java_dir ${CMAKE_BINARY_DIR}/host-java)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/java/HostActivity.java.in ${java_dir}/${PURR_HOST_CLASS_SLASHED}.java
                 @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/java/HostProbe.java.in ${java_dir}/${host_package}/HostProbe.java
                 @ONLY)
  # With the APK's own plain-Java classes, which the recording host uses as the activity does.
  add_jar(purr_host_jar SOURCES ${java_dir}/${PURR_HOST_CLASS_SLASHED}.java ${java_dir}/${host_package}/HostProbe.java
          ${CMAKE_SOURCE_DIR}/android/app/src/main/java/org/purrdash/QuitQuestion.java
          OUTPUT_NAME purr_host)
endif()
get_target_property(host_jar purr_host_jar JAR_FILE)
