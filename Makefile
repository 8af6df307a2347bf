# The two commands: `make run` starts the reader, `make test` runs every test.
# Both set up what they need on a fresh Debian machine first.

BUILD_PACKAGES := build-essential cmake pkg-config libsdl2-dev libx11-dev libopenmpt-dev libpng-dev \
                  libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES  := xvfb xauth xdotool x11-apps imagemagick clang libclang-rt-14-dev valgrind python3
PRESET ?= $(if $(CI),ci,default)
JOBS   ?= $(shell nproc)

.PHONY: run test build deps test-deps test-sanitizers test-fuzz test-memcheck bench clean

run: build
	cd build/issue && ../moxel

test: test-deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitizers test-fuzz test-memcheck

# The rig's tests again with AddressSanitizer and UndefinedBehaviorSanitizer (the windowed
# host tests run in the normal build).
test-sanitizers: test-deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -E '^host[.]'

# The picture decoder's fuzz target, for a bounded time.
FUZZ_SECONDS ?= 60
test-fuzz: test-deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target picture_fuzz
	mkdir -p build-fuzz/corpus
	build-fuzz/tests/fuzz/picture_fuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 build-fuzz/corpus

# A tour of every page under valgrind's memcheck.
test-memcheck: test-deps
	cmake --build --preset $(PRESET) -j $(JOBS) --target moxel_tour
	valgrind --error-exitcode=1 --quiet build/bench/moxel_tour

# The figures of the README: benchmarks, the tour's instruction count, the real process.
bench: test-deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	./bench/run

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

deps:
	@./tools/ensure-packages $(BUILD_PACKAGES)

test-deps:
	@./tools/ensure-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

clean:
	rm -rf build build-asan build-fuzz
