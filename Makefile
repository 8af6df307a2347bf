# The two commands: `make run` starts the reader, `make test` runs every test.
# Both set up what they need on a fresh Debian machine first.

BUILD_PACKAGES := build-essential cmake pkg-config libsdl2-dev libopenmpt-dev libpng-dev \
                  libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES  := xvfb xauth xdotool x11-utils imagemagick clang libclang-rt-14-dev valgrind python3
PRESET ?= $(if $(CI),ci,default)
JOBS   ?= $(shell nproc)

.PHONY: run test build deps test-deps clean

run: build
	cd build/issue && ../moxel

test: test-deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

deps:
	@./tools/ensure-packages $(BUILD_PACKAGES)

test-deps:
	@./tools/ensure-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

clean:
	rm -rf build build-asan build-fuzz
