# The APK's libraries as their headers alone, for the phone compile check
# (scripts/android-check): the same targets that android/app/jni makes from the
# libraries' sources, as interface targets that give only their include folders and
# the definitions their users must see. The tree's own sources then compile for the
# phone with every definition, include folder and flag of the APK's build; nothing can
# be linked.
#
#   PURR_ANDROID_HEADERS   Android's headers as ../shared/android lays them out (SDL's
#                          Android headers under sdl2/include)
#   PURR_THIRD_PARTY       the unpacked sources, whose SDL2/include is used if it is there
#
# The portable headers (TinyXML, RapidJSON, SQLite, libpng, SDL_mixer, SDL_ttf, and zlib
# where no NDK gives it) are Debian's, of the versions the APK is built from, reached
# through a folder of links to them alone: Debian's /usr/include as a whole would put
# the desktop's C library before the phone's.
if(EXISTS ${PURR_THIRD_PARTY}/SDL2/include/SDL_config_android.h)
  set(sdl_headers ${PURR_THIRD_PARTY}/SDL2/include)
elseif(EXISTS ${PURR_ANDROID_HEADERS}/sdl2/include/SDL_config_android.h)
  set(sdl_headers ${PURR_ANDROID_HEADERS}/sdl2/include)
else()
  message(FATAL_ERROR "android: no SDL headers configured for Android (neither ${PURR_THIRD_PARTY}/SDL2/include "
                      "nor PURR_ANDROID_HEADERS/sdl2/include)")
endif()

set(portable ${CMAKE_BINARY_DIR}/portable-headers)
set(links tinyxml.h rapidjson sqlite3.h sqlite3ext.h png.h pngconf.h pnglibconf.h SDL2/SDL_mixer.h SDL2/SDL_ttf.h)
if(NOT PURR_NDK)   # the NDK's sysroot has zlib's headers
  list(APPEND links zlib.h zconf.h)
endif()
file(REMOVE_RECURSE ${portable})
file(MAKE_DIRECTORY ${portable})
foreach(name ${links})
  if(NOT EXISTS /usr/include/${name})
    message(FATAL_ERROR "android: /usr/include/${name} is missing (scripts/setup installs its Debian package)")
  endif()
  get_filename_component(file ${name} NAME)
  file(REAL_PATH /usr/include/${name} real)
  file(CREATE_LINK ${real} ${portable}/${file} SYMBOLIC)
endforeach()

function(purr_headers_target name alias)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${ARGN})
  add_library(${alias} ALIAS ${name})
endfunction()
purr_headers_target(purr_sdl2_headers SDL2::SDL2 ${sdl_headers})
purr_headers_target(purr_sdl2_mixer_headers SDL2_mixer::SDL2_mixer ${portable} ${sdl_headers})
purr_headers_target(purr_sdl2_ttf_headers SDL2_ttf::SDL2_ttf ${portable} ${sdl_headers})
purr_headers_target(purr_png_headers PNG::PNG ${portable})
purr_headers_target(purr_sqlite3 SQLite::SQLite3 ${portable})
purr_headers_target(purr_tinyxml PkgConfig::TINYXML ${portable})
set(RAPIDJSON_INCLUDE_DIRS ${portable})
# The shared libraries of the APK that these targets stand for (the APK's list of
# libraries is held against the shared libraries the build makes).
set(purr_headers_only_shared SDL2 SDL2_mixer SDL2_ttf)
