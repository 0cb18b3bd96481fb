# The two commands: `make play` and `make test`. `make bench` measures.
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan
CMAKE_FLAGS ?=

.PHONY: play test bench build build-asan setup clean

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

bench: build
	./$(BUILD)/bench/purr_bench --benchmark_out=$(BUILD)/bench.json --benchmark_out_format=json

clean:
	rm -rf $(BUILD) $(ASAN)
