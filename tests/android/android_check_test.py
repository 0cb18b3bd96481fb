#!/usr/bin/env python3
"""The rules of scripts/android-check on small fixtures: each fault the check exists for
(a CMake minimum above Gradle's pin, a library loaded but not built, assets beyond
build/assets, a C function the phone's C library lacks at the minimum level) is found,
and what a desktop-only configure reads or a library defines is not taken for one."""

import importlib.machinery
import importlib.util
import os
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "android-check")
loader = importlib.machinery.SourceFileLoader("android_check", SCRIPT)
check = importlib.util.module_from_spec(importlib.util.spec_from_loader("android_check", loader))
loader.exec_module(check)

GRADLE = """\
android {
    defaultConfig {
        minSdk 21
        versionName '1.0'
        externalNativeBuild {
            cmake {
                arguments '-DANDROID_STL=c++_shared', "-DX=${y}"
                abiFilters 'arm64-v8a', 'armeabi-v7a'
            }
        }
    }
    externalNativeBuild {
        cmake {
            path 'jni/CMakeLists.txt'
            version '3.22.1'   // the SDK's
        }
    }
    sourceSets {
        main {
            assets.srcDirs = ['../../build/assets']
            res.srcDirs = ['../../build/android-res']
        }
    }
}
"""
APK_CMAKE = """\
cmake_minimum_required(VERSION 3.22)
project(apk C CXX)
add_subdirectory(${src}/SDL2 SDL2)   # a third-party release: not the tree's
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/../../.. tree)
set(apk_libraries c++_shared SDL2 purrdash)
"""
TOP = """\
cmake_minimum_required(VERSION 3.22...3.25)
project(Tree)
add_subdirectory(engine)
if(NOT ANDROID)
  include(${PROJECT_SOURCE_DIR}/desktop.cmake)
endif()
if(ANDROID)
  return()
endif()
add_subdirectory(tools)
"""
ACTIVITY = """\
public class HostActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // c++_shared first
        return new String[] {"c++_shared", "SDL2", "purrdash"};
    }
}
"""


def tree(changes=None):
    """A fixture tree: the files above, with changes {path: text}."""
    files = {
        "android/app/build.gradle": GRADLE,
        "android/app/jni/CMakeLists.txt": APK_CMAKE,
        "CMakeLists.txt": TOP,
        "engine/CMakeLists.txt": "add_library(eng STATIC a.cpp)\n",
        # Only a desktop configure reads these: their minimums are none of the APK's business.
        "desktop.cmake": "cmake_minimum_required(VERSION 3.28)\n",
        "tools/CMakeLists.txt": "cmake_minimum_required(VERSION 3.28)\n",
        "android/app/src/main/java/org/purrdash/HostActivity.java": ACTIVITY,
    }
    files.update(changes or {})
    root = tempfile.mkdtemp(prefix="purr-android-check-")
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)
    return root


class TheApksFiles(unittest.TestCase):
    def test_each_fault_is_found_and_named(self):
        cases = [
            ("a sound tree", {}, []),
            ("a minimum above the pin", {"CMakeLists.txt": TOP.replace("3.22...3.25", "3.25")},
             ["pins CMake 3.22.1, but CMakeLists.txt asks for 3.25"]),
            ("a minimum above the pin in a folder the phone adds",
             {"engine/CMakeLists.txt": "cmake_minimum_required(VERSION 3.24)\n"},
             ["but engine/CMakeLists.txt asks for 3.24"]),
            ("a library loaded that is not built",
             {"android/app/src/main/java/org/purrdash/HostActivity.java":
              ACTIVITY.replace('"SDL2", ', '"SDL2", "SDL2_image", ')},
             ["getLibraries() loads SDL2_image that the native build does not make"]),
            ("a library built that is not loaded",
             {"android/app/jni/CMakeLists.txt": APK_CMAKE.replace("SDL2 purrdash", "SDL2 SDL2_ttf purrdash")},
             ["getLibraries() does not load SDL2_ttf"]),
            ("the libraries in another order",
             {"android/app/src/main/java/org/purrdash/HostActivity.java":
              ACTIVITY.replace('"SDL2", "purrdash"', '"purrdash", "SDL2"')},
             ["loads them in another order"]),
            ("a font folder packed beside the assets",
             {"android/app/build.gradle": GRADLE.replace("['../../build/assets']", "['../../build/assets', fonts]")},
             ["the APK's assets are ../../build/assets, fonts"]),
            ("no icons among the resources",
             {"android/app/build.gradle": GRADLE.replace("            res.srcDirs = ['../../build/android-res']\n", "")},
             ["res.srcDirs lacks build/android-res"]),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                _, _, problems = check.check_files(tree(changes))
                self.assertEqual(len(problems), len(expected), problems)
                for p, e in zip(problems, expected):
                    self.assertIn(e, p)

    def test_the_walk_reads_what_a_phones_configure_reads(self):
        root = tree()
        walk = check.CmakeWalk(root)
        walk.walk(os.path.join(root, "android/app/jni/CMakeLists.txt"))
        self.assertEqual([os.path.relpath(f, os.path.realpath(root)) for f in walk.files],
                         ["android/app/jni/CMakeLists.txt", "CMakeLists.txt", "engine/CMakeLists.txt"])

    def test_gradle_gives_the_level_the_abis_and_the_arguments(self):
        facts = check.gradle_facts(tree())
        self.assertEqual((facts["min_sdk"], facts["abis"], facts["cmake_version"], facts["cmake_args"]),
                         (21, ["arm64-v8a", "armeabi-v7a"], "3.22.1", ["-DANDROID_STL=c++_shared", "-DX=${y}"]))


class TheSymbols(unittest.TestCase):
    def test_a_function_is_a_fault_unless_something_in_the_apk_defines_it_at_the_minimum_level(self):
        folder = tempfile.mkdtemp(prefix="purr-android-headers-")
        headers = {
            "sdl2/SDL_video.h": "extern DECLSPEC int SDLCALL SDL_Init(Uint32 flags);\n",
            "portable/png.h": "PNG_EXPORT(1, png_uint_32, png_access_version_number, (void));\n",
            "portable/zlib.h": "ZEXTERN int ZEXPORT inflate OF((z_streamp strm, int flush));\n",
        }
        for path, text in headers.items():
            os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
            with open(os.path.join(folder, path), "w") as f:
                f.write(text)
        libs = check.other_libraries({"sdl2": os.path.join(folder, "sdl2"), "portable": os.path.join(folder, "portable")},
                                     None, None)
        c_library = {"fopen": ("libc", 21), "renameat2": ("libc", 30), "stderr": ("libc", 23)}
        cases = [
            ("fopen", None),
            ("renameat2", "libc has it from API 30; the minimum is 21"),
            ("stderr", "libc has it from API 23"),
            ("SDL_Init", None),
            ("png_access_version_number", None),
            ("inflate", None),
            ("__cxa_atexit", None),             # the C++ runtime
            ("__aeabi_uidiv", None),            # the compiler's runtime (armeabi-v7a)
            ("_ZNSt3__14coutE", None),          # C++: libc++'s or the tree's
            ("own_function", None),             # defined by another object of the library
            ("SDL_NoSuchFunction", "neither in Android's C library"),
        ]
        symbols = {"/o/a.o": ({name for name, _ in cases}, set()), "/o/b.o": (set(), {"own_function"})}
        faults, checked = check.check_symbols(symbols, {"/o/a.o": "engine/a.cpp"}, libs, c_library, 21, "table")
        got = {name: why for _, name, why in faults}
        for name, why in cases:
            with self.subTest(name):
                if why is None:
                    self.assertNotIn(name, got)
                else:
                    self.assertIn(why, got.get(name, "(not a fault)"))
        self.assertTrue(all(source == "engine/a.cpp" for source, _, _ in faults))
        self.assertNotIn("_ZNSt3__14coutE", checked)


if __name__ == "__main__":
    unittest.main()
