# The two commands: `make run` starts the reader, `make test` runs every test.
# Both set up what they need on a fresh Debian machine first.

BUILD_PACKAGES := build-essential cmake pkg-config libsdl2-dev libx11-dev libxext-dev libopenmpt-dev libpng-dev \
                  libgtest-dev libgmock-dev libbenchmark-dev
# The Debian package: CPack finds its dependencies with dpkg-shlibdeps, which needs file.
DEB_PACKAGES   := dpkg-dev file
# The window tests run under Xvfb, some under openbox, a window manager as a desktop has one;
# xdg-user-dirs names the pictures folder F12 saves into, xprop reads the window's icon.
TEST_PACKAGES  := xvfb xauth xdotool x11-apps x11-utils imagemagick clang libclang-rt-14-dev valgrind python3 \
                  desktop-file-utils man-db openbox xdg-user-dirs $(DEB_PACKAGES) lintian
# The web page: emscripten, and libopenmpt's source unpacked with dpkg-dev; its test and
# benchmark drive Debian's Chromium from Node.js, and the test Firefox ESR too.
WEB_PACKAGES   := emscripten dpkg-dev python3 nodejs
WEB_TEST_PACKAGES := chromium firefox-esr
PRESET ?= $(if $(CI),ci,default)
PREFIX ?= /usr/local
JOBS   ?= $(shell nproc)
PORT   ?= 8000

.PHONY: run install uninstall deb test build deps test-deps test-sanitizers test-fuzz test-memcheck bench \
        clean web serve-web web-deps test-web bench-web

# Only what the reader needs: the program and the issue's files beside it.
run: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target moxel issue_files
	build/moxel

# The program, its issue files, desktop entry, icons and manual page under $(PREFIX)
# (staged under $(DESTDIR) when it is set), the programs stripped. The program finds its
# files from any folder. `make uninstall` with the same PREFIX and DESTDIR removes what the
# install put there (tools/installation says how).
install: deps
	cmake --preset $(PRESET) -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build --preset $(PRESET) -j $(JOBS) --target moxel moxel-unpack icons manual
	DESTDIR="$(DESTDIR)" ./tools/installation install build "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" ./tools/installation uninstall build "$(PREFIX)"

# build/moxel_VERSION_ARCH.deb: the same files under /usr, from a tree of its own configured
# for that prefix (the program and its manual page name the data folder).
deb: deps
	@./tools/ensure-packages $(DEB_PACKAGES)
	cmake --preset deb
	cmake --build --preset deb -j $(JOBS) --target moxel moxel-unpack icons manual
	cpack --config build-deb/CPackConfig.cmake -B build

test: test-deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitizers test-fuzz test-memcheck test-web

# The rig's tests again with AddressSanitizer and UndefinedBehaviorSanitizer (the windowed
# host tests run in the normal build).
test-sanitizers: test-deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -E '^host[.]'

# The fuzz targets, each for a bounded time: the picture decoder, and moxel-unpack's whole
# input path (no allocation of more than 256 MB and no more than 1 GB resident). The unpack
# target starts each time from the built archive alone, with inputs as long as it so that
# every header in it is reached: what it keeps are whole archives of 571 KB, and a corpus
# kept from run to run would grow by tens of megabytes and take the next run's time to replay.
FUZZ_SECONDS ?= 60
UNPACK_FUZZ_SECONDS ?= 30
test-fuzz: test-deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target picture_fuzz unpack_fuzz
	mkdir -p build-fuzz/corpus
	rm -rf build-fuzz/unpack-corpus
	mkdir build-fuzz/unpack-corpus
	cp build-fuzz/issue/glomwick build-fuzz/unpack-corpus/
	build-fuzz/tests/fuzz/picture_fuzz -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 build-fuzz/corpus
	build-fuzz/tests/fuzz/unpack_fuzz -max_total_time=$(UNPACK_FUZZ_SECONDS) -max_len=$$(wc -c < build-fuzz/issue/glomwick) \
	  -rss_limit_mb=1024 -malloc_limit_mb=256 build-fuzz/unpack-corpus

# A tour of every page under valgrind's memcheck.
test-memcheck: test-deps
	cmake --build --preset $(PRESET) -j $(JOBS) --target moxel_tour
	valgrind --error-exitcode=1 --quiet build/bench/moxel_tour

# The figures of the README: benchmarks, the tour's instruction count, the real process,
# and beside it the web page playing music in headless Chromium.
bench: web test-deps
	@./tools/ensure-packages $(WEB_TEST_PACKAGES)
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	./bench/run build-web/site

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

deps:
	@./tools/ensure-packages $(BUILD_PACKAGES)

test-deps:
	@./tools/ensure-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

# The web page in build-web/site: the reader compiled with emscripten, beside the issue
# files the native build makes. Debian's emcc finds its optimizer's modules only through
# NODE_PATH.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web: web-deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target menu_titles console_font issue_files icons
	./tools/fetch-libopenmpt build-web/libopenmpt-src
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DMOXEL_NATIVE_BUILD=$(CURDIR)/build \
	  $(if $(CI),-DMOXEL_WERROR=ON)
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

serve-web: web
	./tools/serve-web build-web/site --port $(PORT)

# The page in headless Chromium and Firefox ESR, against the rig's frames of the same pages.
test-web: web test-deps
	@./tools/ensure-packages $(WEB_TEST_PACKAGES)
	cmake --build --preset $(PRESET) -j $(JOBS) --target webframes
	mkdir -p build/web-frames
	build/tests/web/webframes build/issue build/web-frames
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	MOXEL_SITE=build-web/site MOXEL_FRAMES=build/web-frames node --test --test-concurrency=1 tests/web/*_test.mjs

# The page's figures of the README.
bench-web: web test-deps
	@./tools/ensure-packages $(WEB_TEST_PACKAGES)
	cmake --build --preset $(PRESET) -j $(JOBS) --target moxel turnframes
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	node bench/web.mjs build-web/site

web-deps:
	@./tools/ensure-packages $(BUILD_PACKAGES) $(WEB_PACKAGES)
	@command -v npm >/dev/null || ./tools/ensure-packages npm

clean:
	rm -rf build build-asan build-fuzz build-web build-deb
