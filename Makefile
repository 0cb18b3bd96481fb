# The two commands: `make play` and `make test`. `make bench` measures, `make fuzz` fuzzes
# (`make fuzz-long` for long), `make chaos` storms the game with host callbacks,
# `make android-check` compiles the phone's library for the phone.
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan
FUZZ := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 10000000
TSAN := build-tsan
ANDROID_BUILD := build-android
CHAOS_SEQUENCES ?= 10000
FUZZERS := plist sheet particles layout armature level json script commandline wal
CMAKE_FLAGS ?=

WEB := build-web

.PHONY: play test bench perf valgrind fuzz fuzz-long chaos build build-asan setup clean android-check web web-test web-perf

setup:
	@scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN)/CMakeCache.txt:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPURR_SANITIZE=ON -DPURR_BUILD_BENCH=OFF \
	  -DPURR_BUILD_ASSETS=OFF -DPURR_ASSETS_DIR=$(CURDIR)/$(BUILD)/assets $(CMAKE_FLAGS)

build-asan: setup $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

play: build
	./$(BUILD)/purrdash $(ARGS)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	scripts/android-check --if-headers --jobs $(JOBS) --build $(ANDROID_BUILD)
	$(MAKE) --no-print-directory web-test

# The phone's library compiled for the phone (arm64-v8a and armeabi-v7a at the APK's
# minimum API level) against Android's headers, its C symbols checked against Android's
# C library at that level, and the APK's files against each other (scripts/android-check).
android-check: setup
	scripts/android-check --jobs $(JOBS) --build $(ANDROID_BUILD)

# The browser edition: the libraries for the web from Debian's sources (made once, kept
# in $(WEB)/libs), then the page in $(WEB) (web/README.md).
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
$(WEB)/CMakeCache.txt:
	emcmake cmake -S . -B $(WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPURR_WEB_LIBS=$(abspath $(WEB))/libs/prefix \
	  -DPURR_WEB_ASSETS=$(abspath $(BUILD))/assets $(CMAKE_FLAGS) >/dev/null

web: build
	web/build-libs.sh $(WEB) $(JOBS)
	$(MAKE) --no-print-directory $(WEB)/CMakeCache.txt
	cmake --build $(WEB) -j $(JOBS)

# Headless Chromium plays scripted sessions of the page; their dumps and screenshots
# are compared with the desktop's headless runs of the same scripts.
web-test: web
	tests/web/web-test --build $(BUILD) --web $(WEB)

# The page's figures: two minutes of autoplay in headless Chromium with frame statistics,
# the first frame after navigation, the download's size.
WEB_PERF_SECONDS ?= 120
web-perf: web
	tests/web/web-test --web $(WEB) --perf $(WEB_PERF_SECONDS)

valgrind: build
	scripts/valgrind-tests $(BUILD)

# The drawing benchmark's captured frames come from ten minutes of autoplay, drawn
# headless (about a minute), made once; make perf makes them anew.
CAPTURE := $(BUILD)/perf/frames.capture
bench: build
	@if [ ! -s $(CAPTURE) ]; then \
	  echo "bench: capturing the frames of ten minutes of autoplay ($(CAPTURE))"; \
	  mkdir -p $(BUILD)/perf && data=$$(mktemp -d) && \
	  ./$(BUILD)/purrdash --headless --autoplay --host-answer auto --frames 36000 --data-dir $$data \
	    --frame-stats $(BUILD)/perf/capture-stats.txt --capture-frames $(CAPTURE) >/dev/null 2>&1; \
	  status=$$?; rm -rf $$data; [ $$status = 0 ] || { rm -f $(CAPTURE); exit 1; }; \
	fi
	./$(BUILD)/bench/purr_bench --benchmark_out=$(BUILD)/bench.json --benchmark_out_format=json

# Ten minutes of autoplay headless and two in a window under Xvfb, and the render bench:
# the figures table (build/perf/perf.md) and docs/perf/frames.png.
perf: build
	scripts/perf.sh $(BUILD)

# The parser fuzzers (clang, libFuzzer, ASan/UBSan), each for FUZZ_SECONDS on its seed
# corpus (fuzz/corpus/NAME); what they learn goes to build-fuzz/corpus/NAME, crashing
# inputs to build-fuzz/crashes/NAME-*.
$(FUZZ)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPURR_FUZZ=ON \
	  -DPURR_BUILD_TESTS=OFF -DPURR_BUILD_BENCH=OFF -DPURR_BUILD_ASSETS=OFF $(CMAKE_FLAGS)

fuzz: setup $(FUZZ)/CMakeCache.txt
	cmake --build $(FUZZ) --target fuzzers -j $(JOBS)
	@mkdir -p $(FUZZ)/crashes
	@for t in $(FUZZERS); do \
	  mkdir -p $(FUZZ)/corpus/$$t; \
	  echo "== fuzz_$$t, $(FUZZ_SECONDS) s"; \
	  ./$(FUZZ)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ)/crashes/$$t- $(FUZZ)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# Stress checks that print their figures (short versions run in make test).
# make soak: SOAK_MINUTES of game time (every frame drawn, about as long on the clock;
# SOAK_DRAW=0 draws none and takes seconds).
SOAK_MINUTES ?= 60
SOAK_DRAW ?= 1

.PHONY: crash-test asset-sweep soak store-sweep
crash-test: build
	scripts/crash-test --exe $(BUILD)/purrdash --slow-sync $(BUILD)/tools/slowsync/libslowsync.so

# Every byte of a settings store and of its log flipped, three ways each, and opened:
# the table of what each flip led to (none may be silently wrong).
store-sweep: build
	./$(BUILD)/tools/storesweep/storesweep

asset-sweep: build
	scripts/asset-sweep --exe $(BUILD)/purrdash --jobs $(JOBS)

soak: build
	scripts/soak --exe $(BUILD)/purrdash --minutes $(SOAK_MINUTES) --draw $(SOAK_DRAW)

# Every fuzzer for FUZZ_RUNS inputs, as many at once as JOBS; what they find that the
# kept corpus does not cover is merged into fuzz/corpus/NAME (commit it), and each
# fuzzer's run time, speed and coverage are printed.
fuzz-long: setup $(FUZZ)/CMakeCache.txt
	cmake --build $(FUZZ) --target fuzzers -j $(JOBS)
	scripts/fuzz-long $(FUZZ) $(FUZZ_RUNS) $(JOBS) $(FUZZERS)

# The game under CHAOS_SEQUENCES seeded sequences of host callbacks and random play
# (chaos/Chaos.cpp), in the AddressSanitizer/UBSan build and in a ThreadSanitizer one,
# JOBS processes each; a failing sequence prints its seed.
$(TSAN)/CMakeCache.txt:
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPURR_TSAN=ON -DPURR_BUILD_TESTS=OFF \
	  -DPURR_BUILD_BENCH=OFF -DPURR_BUILD_ASSETS=OFF -DPURR_ASSETS_DIR=$(CURDIR)/$(BUILD)/assets $(CMAKE_FLAGS)

chaos: build build-asan $(TSAN)/CMakeCache.txt
	cmake --build $(TSAN) --target purr_chaos -j $(JOBS)
	@echo "== AddressSanitizer and UBSan"
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ./$(ASAN)/chaos/purr_chaos --sequences $(CHAOS_SEQUENCES) --jobs $(JOBS) $(CHAOS_ARGS)
	@echo "== ThreadSanitizer"
	TSAN_OPTIONS=halt_on_error=1 \
	  ./$(TSAN)/chaos/purr_chaos --sequences $(CHAOS_SEQUENCES) --jobs $(JOBS) $(CHAOS_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(TSAN) $(ANDROID_BUILD) $(WEB)
