# Entry points. Both targets install what the machine lacks first.
BUILD_DIR      ?= build/release
ASAN_BUILD_DIR ?= build/asan
JOBS           ?= $(shell nproc)
CMAKE_FLAGS    ?=
ARGS           ?=

.PHONY: deps configure build play devserver test test-asan bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds and runs the game.
play: build
	@if [ -x $(BUILD_DIR)/src/hurufall ]; then $(BUILD_DIR)/src/hurufall $(ARGS); \
	 else $(BUILD_DIR)/src/hftool --help; fi

# Builds and runs the development game server on 127.0.0.1 (see the README).
devserver: build
	@$(BUILD_DIR)/tools/devserver/hf_devserver $(ARGS)

# Builds and runs the whole test suite.
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The same suite under AddressSanitizer (with leak detection) and UBSan.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHF_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Builds the benchmarks and prints every figure as a median (see the README).
bench: deps
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) scripts/run-bench

clean:
	rm -rf build
