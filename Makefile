# Entry points. Both targets install what the machine lacks first.
BUILD_DIR      ?= build/release
ASAN_BUILD_DIR ?= build/asan
FUZZ_BUILD_DIR ?= build/fuzz
FUZZ_SECONDS   ?= 15
JOBS           ?= $(shell nproc)
CMAKE_FLAGS    ?=
ARGS           ?=
PREFIX         ?= /usr/local

.PHONY: deps configure build play devserver install package test test-asan fuzz-smoke bench soak clean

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

# Installs the game, hftool and hf_devserver under PREFIX (bin/, share/hurufall/, the menu entry,
# icons and metainfo). DESTDIR is honoured as usual.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# Builds the Debian package into $(BUILD_DIR)/package/ (install it with apt-get install ./FILE.deb).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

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

# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs each one for FUZZ_SECONDS
# over its seed corpus in fuzz/corpus.
fuzz-smoke: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHF_FUZZ=ON -DHF_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target hf_fuzzers
	@fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# Two hours of game time played headless, memory watched (not part of CI; see the README).
soak: build
	@scripts/soak $(BUILD_DIR) $(ARGS)

clean:
	rm -rf build
