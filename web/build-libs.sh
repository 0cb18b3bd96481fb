#!/usr/bin/env bash
# The third-party libraries of the web build, made for WebAssembly from Debian's own
# source packages: the same upstream versions the desktop links (SDL2, SDL2_mixer,
# SDL2_ttf, FreeType, libpng, zlib, SQLite, TinyXML), with Debian's patches applied.
#
#   web/build-libs.sh BUILD_DIR [JOBS]
#
# Everything lives under BUILD_DIR/libs: the fetched sources (sources/), one build
# folder per library, and the installed prefix (prefix/) that the web build finds them
# in. A library is built once and kept; it is fetched and built again only when the
# desktop's copy of it moves to another upstream version (a Debian update), when its
# recipe below changes, or with WEB_LIBS_REFRESH=1 (which also asks Debian for a newer
# revision of the same version). Once everything is built, nothing here touches the
# network.
#
# The sources come through apt with a sources list of our own (deb-src lines for the
# suites the system uses), an index folder and a cache of our own: the system's apt
# configuration and its package index are not touched.
set -euo pipefail

BUILD=${1:?usage: web/build-libs.sh BUILD_DIR [JOBS]}
JOBS=${2:-$(nproc)}
ROOT=$(mkdir -p "$BUILD/libs" && cd "$BUILD/libs" && pwd)
PREFIX=$ROOT/prefix
SOURCES=$ROOT/sources
APT=$ROOT/apt
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}   # the machine's node may not be Debian's

say() { echo "web-libs: $*" >&2; }
die() { echo "web-libs: $*" >&2; exit 1; }
command -v emcc >/dev/null || die "emcc is missing (scripts/setup installs Debian's emscripten)"

# name          source package   the desktop's binary package   recipe
# The recipe number goes up whenever the way a library is built changes below.
LIBS=(
  "zlib         zlib             zlib1g                 1"
  "libpng       libpng1.6        libpng16-16            1"
  "freetype     freetype         libfreetype6           2"
  "harfbuzz     harfbuzz         libharfbuzz0b          1"
  "sdl2         libsdl2          libsdl2-2.0-0          1"
  "sdl2_ttf     libsdl2-ttf      libsdl2-ttf-2.0-0      2"
  "sdl2_mixer   libsdl2-mixer    libsdl2-mixer-2.0-0    1"
  "sqlite3      sqlite3          libsqlite3-0           1"
  "tinyxml      tinyxml          libtinyxml2.6.2v5      1"
)

# "2.26.5" of "2.26.5+dfsg-1", "1.2.13" of "1:1.2.13.dfsg-1+deb12u1".
upstream() { local v=${1#*:}; v=${v%-*}; v=${v%%+*}; echo "${v%.dfsg}"; }

apt_opts() {
  local opts=(-o "Dir::Etc::SourceList=$APT/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o Debug::NoLocking=1)
  # apt hands downloads to its own user, who can't write into root's folders.
  [ "$(id -u)" -eq 0 ] && opts+=(-o APT::Sandbox::User=root)
  printf '%s\n' "${opts[@]}"
}

index_ready=0
read_index() {
  [ $index_ready -eq 1 ] && return
  mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial"
  # The suites and mirrors the system's own lists name, as source lines.
  local suites
  suites=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null | sort -u)
  [ -n "$suites" ] || suites="http://deb.debian.org/debian/ bookworm
http://deb.debian.org/debian/ bookworm-updates
http://deb.debian.org/debian-security/ bookworm-security"
  echo "$suites" | while read -r uri suite; do echo "deb-src $uri $suite main"; done >"$APT/sources.list"
  mapfile -t opts < <(apt_opts)
  say "reading Debian's source index"
  apt-get "${opts[@]}" -qq update >"$APT/update.log" 2>&1 || die "apt-get update of the source index failed (see $APT/update.log)"
  index_ready=1
}

# Fetches and unpacks source package $1 (its newest revision of upstream version $2)
# into $SOURCES/$1; prints the Debian version it got.
fetch() {
  local pkg=$1 want=$2
  read_index
  mapfile -t opts < <(apt_opts)
  local version
  version=$(apt-cache "${opts[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' |
            while read -r v; do [ "$(upstream "$v")" = "$want" ] && echo "$v"; done |
            sort -V | tail -1)
  [ -n "$version" ] || die "Debian's index has no source of $pkg $want"
  rm -rf "$SOURCES/$pkg" "$SOURCES/$pkg.dl" && mkdir -p "$SOURCES/$pkg.dl"
  (cd "$SOURCES/$pkg.dl" && apt-get "${opts[@]}" -qq source --download-only "$pkg=$version" >fetch.log 2>&1) ||
    die "apt-get source $pkg=$version failed (see $SOURCES/$pkg.dl/fetch.log)"
  local dsc
  dsc=$(ls "$SOURCES/$pkg.dl"/*.dsc | head -1)
  dpkg-source --no-check -q -x "$dsc" "$SOURCES/$pkg" >"$SOURCES/$pkg.dl/unpack.log" 2>&1 ||
    die "dpkg-source could not unpack $dsc (see $SOURCES/$pkg.dl/unpack.log)"
  echo "$version"
}

EMFLAGS="-O2"
cmake_lib() {   # source folder, build folder, cmake options...
  local src=$1 bld=$2; shift 2
  rm -rf "$bld"
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$EMFLAGS" -DCMAKE_CXX_FLAGS="$EMFLAGS" "$@" >"$bld.log" 2>&1 ||
    die "configuring $(basename "$bld") failed (see $bld.log)"
  cmake --build "$bld" -j "$JOBS" >>"$bld.log" 2>&1 || die "building $(basename "$bld") failed (see $bld.log)"
  cmake --install "$bld" >>"$bld.log" 2>&1 || die "installing $(basename "$bld") failed (see $bld.log)"
}

build() {   # name, unpacked source
  local name=$1 src=$2 bld=$ROOT/build/$1
  mkdir -p "$ROOT/build"
  case $name in
    zlib)
      # Its own C files as they are (Debian's copy leaves out the Windows parts its
      # CMake file names).
      rm -rf "$bld" && mkdir -p "$bld"
      for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
               uncompr zutil; do
        emcc $EMFLAGS -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$src/$f.c" -o "$bld/$f.o" || die "compiling zlib's $f.c failed"
      done
      emar rcs "$bld/libz.a" "$bld"/*.o
      install -D -m 644 "$bld/libz.a" "$PREFIX/lib/libz.a"
      install -D -m 644 "$src/zlib.h" "$PREFIX/include/zlib.h"
      install -D -m 644 "$src/zconf.h" "$PREFIX/include/zconf.h" ;;
    libpng)
      cmake_lib "$src" "$bld" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" ;;
    freetype)
      # TrueType outlines are all our fonts need; zlib is ours (FreeType would otherwise
      # compile in a copy of its own, whose names clash with it).
      cmake_lib "$src" "$bld" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
        -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include" ;;
    harfbuzz)
      # Its one-file form (harfbuzz.cc) with FreeType, as the desktop's SDL_ttf shapes
      # text through it: the page's text lands on the desktop's pixels.
      rm -rf "$bld" && mkdir -p "$bld"
      em++ $EMFLAGS -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -I"$PREFIX/include/freetype2" \
        -c "$src/src/harfbuzz.cc" -o "$bld/harfbuzz.o" >"$bld.log" 2>&1 || die "compiling harfbuzz.cc failed (see $bld.log)"
      emar rcs "$bld/libharfbuzz.a" "$bld/harfbuzz.o"
      install -D -m 644 "$bld/libharfbuzz.a" "$PREFIX/lib/libharfbuzz.a"
      mkdir -p "$PREFIX/include/harfbuzz"
      for h in "$src"/src/hb.h "$src"/src/hb-*.h; do
        case $h in *-impl.h|*-private.h) ;; *) install -m 644 "$h" "$PREFIX/include/harfbuzz/" ;; esac
      done
      # SDL_ttf's own CMake file asks for harfbuzz by its package: the target, as it knows it.
      mkdir -p "$PREFIX/lib/cmake/harfbuzz"
      cat >"$PREFIX/lib/cmake/harfbuzz/harfbuzz-config.cmake" <<'EOF'
if(NOT TARGET harfbuzz::harfbuzz)
  add_library(harfbuzz::harfbuzz STATIC IMPORTED)
  set_target_properties(harfbuzz::harfbuzz PROPERTIES
    IMPORTED_LOCATION "${CMAKE_CURRENT_LIST_DIR}/../../libharfbuzz.a"
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include/harfbuzz"
    INTERFACE_LINK_LIBRARIES Freetype::Freetype)
endif()
EOF
      ;;
    sdl2)
      cmake_lib "$src" "$bld" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF ;;
    sdl2_ttf)
      cmake_lib "$src" "$bld" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF \
        -Dharfbuzz_INCLUDE_PATH="$PREFIX/include/harfbuzz" -Dharfbuzz_LIBRARY="$PREFIX/lib/libharfbuzz.a" ;;
    sdl2_mixer)
      # Our sounds are WAV and MP3; MP3 through the dr_mp3 decoder SDL_mixer carries.
      cmake_lib "$src" "$bld" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
        -DSDL2MIXER_VORBIS= -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
        -DSDL2MIXER_WAVE=ON ;;
    sqlite3)
      # Debian's source is SQLite's full tree: its one-file form is generated first
      # (natively, with tclsh), then compiled for the web. A page has one connection and
      # no shared memory between processes: connections lock the file for themselves,
      # which keeps the write-ahead log's index in memory (no -shm file).
      rm -rf "$bld" && mkdir -p "$bld"
      (cd "$bld" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j "$JOBS" sqlite3.c >make.log 2>&1) ||
        die "generating sqlite3.c failed (see $bld)"
      (cd "$bld" && emcc $EMFLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 \
          -DSQLITE_THREADSAFE=0 -c sqlite3.c -o sqlite3.o && emar rcs libsqlite3.a sqlite3.o) ||
        die "compiling sqlite3.c failed"
      install -D -m 644 "$bld/libsqlite3.a" "$PREFIX/lib/libsqlite3.a"
      install -D -m 644 "$bld/sqlite3.h" "$PREFIX/include/sqlite3.h"
      install -D -m 644 "$src/src/sqlite3ext.h" "$PREFIX/include/sqlite3ext.h" 2>/dev/null || true ;;
    tinyxml)
      # Debian's header always defines TIXML_USE_STL, and so does this build.
      rm -rf "$bld" && mkdir -p "$bld"
      for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
        em++ $EMFLAGS -DTIXML_USE_STL -c "$src/$f.cpp" -o "$bld/$f.o" || die "compiling tinyxml's $f.cpp failed"
      done
      emar rcs "$bld/libtinyxml.a" "$bld"/*.o
      install -D -m 644 "$bld/libtinyxml.a" "$PREFIX/lib/libtinyxml.a"
      install -D -m 644 "$src/tinyxml.h" "$PREFIX/include/tinyxml.h"
      install -D -m 644 "$src/tinystr.h" "$PREFIX/include/tinystr.h"
      ;;
  esac
}

mkdir -p "$PREFIX" "$SOURCES" "$ROOT/stamps"
rebuilt=0
for entry in "${LIBS[@]}"; do
  read -r name pkg binary recipe <<<"$entry"
  desktop=$(dpkg-query -W -f='${Version}' "$binary" 2>/dev/null) ||
    die "$binary is not installed: the web build takes the desktop's versions (scripts/setup)"
  want=$(upstream "$desktop")
  stamp=$ROOT/stamps/$name
  # A library depends on those before it in the list: one rebuilt, all after it are too.
  if [ $rebuilt -eq 0 ] && [ -z "${WEB_LIBS_REFRESH:-}" ] && [ -f "$stamp" ] &&
     read -r have_up have_deb have_recipe <"$stamp" && [ "$have_up" = "$want" ] && [ "$have_recipe" = "$recipe" ]; then
    continue
  fi
  have_deb=""
  [ -f "$stamp" ] && read -r _ have_deb _ <"$stamp"
  if [ -d "$SOURCES/$pkg" ] && [ -f "$stamp" ] && [ "$(upstream "$have_deb")" = "$want" ] && [ -z "${WEB_LIBS_REFRESH:-}" ]; then
    deb=$have_deb
  else
    read_index
    deb=$(fetch "$pkg" "$want")
  fi
  say "building $name $deb"
  start=$SECONDS
  build "$name" "$SOURCES/$pkg"
  echo "$want $deb $recipe" >"$stamp"
  say "built $name in $((SECONDS - start)) s"
  rebuilt=1
done
# RapidJSON is headers only: Debian's own, in a folder of their own (the system's
# include folder holds the host's C library, which a web build must never see).
if [ ! -d "$PREFIX/rapidjson-include/rapidjson" ] || ! diff -rq /usr/include/rapidjson "$PREFIX/rapidjson-include/rapidjson" >/dev/null; then
  [ -d /usr/include/rapidjson ] || die "RapidJSON's headers are missing (scripts/setup installs rapidjson-dev)"
  rm -rf "$PREFIX/rapidjson-include" && mkdir -p "$PREFIX/rapidjson-include"
  cp -r /usr/include/rapidjson "$PREFIX/rapidjson-include/"
fi
[ $rebuilt -eq 1 ] || say "all libraries are built ($PREFIX)"
