# Stands in for the NDK's toolchain file (build/cmake/android.toolchain.cmake) on a
# machine without an NDK: Debian's clang-14 for the phone's ABI at its API level,
# against Android's own headers and LLVM's libc++, with the NDK's default compile
# flags. It compiles real objects for the phone; there are no Android libraries to
# link them with, so a build made with it is for objects only (scripts/android-check).
#
#   ANDROID_ABI            arm64-v8a (default) or armeabi-v7a
#   ANDROID_PLATFORM       the API level, "21" or "android-21" (default 21)
#   PURR_ANDROID_HEADERS   Android's headers, laid out as ../shared/android
#                          (bionic/libc/include, bionic/libc/kernel/..., sdl2/include)
#   PURR_NDK_STANDIN_DIR   where the stand-in <android/ndk-version.h> is written
#                          (default: the build folder's ndk-standin/)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_ABI ANDROID_PLATFORM PURR_ANDROID_HEADERS PURR_NDK_STANDIN_DIR)

if(NOT ANDROID_ABI)
  set(ANDROID_ABI arm64-v8a)
endif()
if(NOT ANDROID_PLATFORM)
  set(ANDROID_PLATFORM 21)
endif()
string(REGEX REPLACE "^android-" "" api "${ANDROID_PLATFORM}")
if(NOT api MATCHES "^[0-9]+$")
  message(FATAL_ERROR "ANDROID_PLATFORM \"${ANDROID_PLATFORM}\" is not an API level such as 21 or android-21")
endif()
if(ANDROID_ABI STREQUAL "arm64-v8a")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(triple aarch64-linux-android)
  set(kernel_arch arm64)
  set(abi_flags "")
elseif(ANDROID_ABI STREQUAL "armeabi-v7a")
  set(CMAKE_SYSTEM_PROCESSOR armv7-a)
  set(triple armv7a-linux-androideabi)
  set(kernel_arch arm)
  set(abi_flags "-mthumb")   # the NDK's default ANDROID_ARM_MODE
else()
  message(FATAL_ERROR "ANDROID_ABI \"${ANDROID_ABI}\": only arm64-v8a and armeabi-v7a have kernel headers here")
endif()
if(NOT EXISTS "${PURR_ANDROID_HEADERS}/bionic/libc/include/stdio.h")
  message(FATAL_ERROR "PURR_ANDROID_HEADERS \"${PURR_ANDROID_HEADERS}\" holds no bionic/libc/include")
endif()

# Not "Android": CMake's own Android support would look for an NDK. The tree reads
# ANDROID, as the NDK's toolchain file sets it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_VERSION ${api})
set(ANDROID TRUE)
set(ANDROID_PLATFORM_LEVEL ${api})
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${triple}${api})
set(CMAKE_CXX_COMPILER_TARGET ${triple}${api})
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
# Nothing links without Android's libraries: the compiler checks build static libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Nothing of the desktop's may be found for the phone.
set(CMAKE_FIND_ROOT_PATH ${PURR_ANDROID_HEADERS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libc++ includes <android/ndk-version.h>, which only the NDK ships.
if(NOT PURR_NDK_STANDIN_DIR)
  set(PURR_NDK_STANDIN_DIR ${CMAKE_BINARY_DIR}/ndk-standin)
endif()
if(NOT EXISTS ${PURR_NDK_STANDIN_DIR}/android/ndk-version.h)
  file(WRITE ${PURR_NDK_STANDIN_DIR}/android/ndk-version.h
       "// Stands in for the NDK's own: the NDK release whose libc++ and headers these are.\n"
       "#pragma once\n#define __NDK_MAJOR__ 25\n#define __NDK_MINOR__ 2\n#define __NDK_BETA__ 0\n"
       "#define __NDK_BUILD__ 9519653\n#define __NDK_CANARY__ 0\n")
endif()

# The phone's system headers alone, in this order: libc++ (C++ only), clang's own,
# Android's C library and its kernel headers, Android's log and JNI headers, the
# stand-in above.
execute_process(COMMAND clang-14 -print-resource-dir OUTPUT_VARIABLE clang_resources
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(bionic ${PURR_ANDROID_HEADERS}/bionic/libc)
set(system_headers "-isystem ${clang_resources}/include -isystem ${bionic}/include -isystem ${bionic}/kernel/uapi \
-isystem ${bionic}/kernel/uapi/asm-${kernel_arch} -isystem ${bionic}/kernel/android/uapi -isystem /usr/include/android \
-isystem /usr/include/android/nativehelper -isystem ${PURR_NDK_STANDIN_DIR}")
# The NDK's default flags for every source (its build/cmake/flags.cmake).
set(ndk_flags "-DANDROID -fdata-sections -ffunction-sections -funwind-tables -fstack-protector-strong \
-no-canonical-prefixes -D_FORTIFY_SOURCE=2 -fPIC ${abi_flags}")
set(CMAKE_C_FLAGS_INIT "-nostdinc ${system_headers} ${ndk_flags}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -nostdinc++ -isystem /usr/lib/llvm-14/include/c++/v1 ${system_headers} ${ndk_flags}")
