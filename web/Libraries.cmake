# The third-party libraries of the page, as the targets the rest of the tree links:
# web/build-libs.sh has made them for WebAssembly from Debian's source packages into
# PURR_WEB_LIBS (build-web/libs/prefix). RapidJSON is headers only: Debian's own.
set(PURR_WEB_LIBS "" CACHE PATH "The prefix that web/build-libs.sh installed the libraries into")
if(NOT PURR_WEB_LIBS OR NOT EXISTS ${PURR_WEB_LIBS}/lib/libSDL2.a)
  message(FATAL_ERROR "PURR_WEB_LIBS (\"${PURR_WEB_LIBS}\") holds no libraries: make web builds them first")
endif()
# The toolchain looks for packages in its own sysroot only; the prefix is one more root.
list(APPEND CMAKE_FIND_ROOT_PATH ${PURR_WEB_LIBS})
list(APPEND CMAKE_PREFIX_PATH ${PURR_WEB_LIBS})

# Emscripten's sysroot has an SDL2 of its own (a port it would download): ours is named.
find_package(SDL2 CONFIG REQUIRED PATHS ${PURR_WEB_LIBS}/lib/cmake/SDL2 NO_DEFAULT_PATH)
find_package(SDL2_ttf CONFIG REQUIRED PATHS ${PURR_WEB_LIBS}/lib/cmake/SDL2_ttf NO_DEFAULT_PATH)
find_package(SDL2_mixer CONFIG REQUIRED PATHS ${PURR_WEB_LIBS}/lib/cmake/SDL2_mixer NO_DEFAULT_PATH)
foreach(lib SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

function(purr_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${PURR_WEB_LIBS}/lib/${file}
                        INTERFACE_INCLUDE_DIRECTORIES ${PURR_WEB_LIBS}/include ${ARGN})
endfunction()
purr_web_library(ZLIB::ZLIB libz.a)
purr_web_library(PNG::PNG libpng16.a)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
purr_web_library(SQLite::SQLite3 libsqlite3.a)
purr_web_library(PkgConfig::TINYXML libtinyxml.a)
set_property(TARGET PkgConfig::TINYXML PROPERTY INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)
set(RAPIDJSON_INCLUDE_DIRS "")
include_directories(SYSTEM ${PURR_WEB_LIBS}/rapidjson-include)

# Exceptions the wasm way: code that catches the failure to start a thread (a page
# has none) goes on without it, as it does elsewhere.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fwasm-exceptions>)
# What the page's C++ library lacks (web/Compat.h), for every C++ file.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include${PROJECT_SOURCE_DIR}/web/Compat.h>)
