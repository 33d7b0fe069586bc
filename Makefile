# The two everyday commands are `make run` and `make test`; both install what is missing first.
BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
WERROR ?= OFF
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

# Desktop tests need an X display; start a virtual one when none is open.
ifeq ($(strip $(DISPLAY)),)
WITH_DISPLAY = xvfb-run -a -s "-noreset -screen 0 1280x1024x24"
else
WITH_DISPLAY =
endif

.PHONY: all deps build run test test-sanitize test-tsan bench fuzz install package package-check format clean \
        windows test-windows package-windows bench-windows

all: build

deps:
	@tools/install-deps.sh build test

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DQUILLMERE_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd examples && ../$(BUILD_DIR)/app/Quillmere

test: build
	cd $(BUILD_DIR) && $(WITH_DISPLAY) ctest --output-on-failure -j $(JOBS)

# 64-bit Windows: the editor, quillmere-cli and every suite, cross-built with mingw-w64.
windows:
	@tools/install-deps.sh windows
	cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUILLMERE_WERROR=$(WERROR) \
	    $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

# Every suite under Wine, the editor's on the display (a virtual one when none is open), then
# quillmere-cli.exe against the Linux quillmere-cli.
test-windows: windows
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DQUILLMERE_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quillmere-cli
	$(WITH_DISPLAY) tools/test-windows.sh $(WINDOWS_BUILD_DIR) $(BUILD_DIR)/cli/quillmere-cli $(JOBS)

# A ZIP and a 64-bit NSIS installer of what the Windows build makes: the editor once it builds for
# Windows, quillmere-cli, the README and the examples.
package-windows:
	@tools/install-deps.sh windows
	cmake -S . -B build-windows-package -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BUILD_GUI=ON -DQUILLMERE_BUILD_TESTS=OFF \
	    $(CMAKE_FLAGS)
	cmake --build build-windows-package -j $(JOBS)
	cd build-windows-package && cpack

test-sanitize:
	$(MAKE) test BUILD_DIR=build-sanitize BUILD_TYPE=Debug \
	    CMAKE_FLAGS="-DQUILLMERE_SANITIZE=ON $(CMAKE_FLAGS)"

# ThreadSanitizer over the suites that need no window (every threaded path is in them), in a
# build of its own.
test-tsan:
	$(MAKE) test BUILD_DIR=build-tsan BUILD_TYPE=RelWithDebInfo \
	    CMAKE_FLAGS="-DQUILLMERE_THREAD_SANITIZE=ON -DQUILLMERE_BUILD_GUI=OFF $(CMAKE_FLAGS)"

bench:
	@tools/install-deps.sh build bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BUILD_TESTS=OFF \
	    -DQUILLMERE_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	cd build-bench && $(WITH_DISPLAY) ../tools/run-benchmarks.sh

# The editor's rows under Wine, timed by a program of its own (no Google Benchmark for mingw-w64),
# each beside the Linux editor's figure from the same run when `make bench` has made its build.
bench-windows:
	@tools/install-deps.sh windows
	cmake -S . -B build-windows-bench -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_BUILD_BENCH=ON \
	    $(CMAKE_FLAGS)
	cmake --build build-windows-bench -j $(JOBS) --target bench_app_open
	if [ -f build-bench/build.ninja ]; then cmake --build build-bench -j $(JOBS) --target bench_app; fi
	$(WITH_DISPLAY) tools/bench-windows.py build-windows-bench build-bench

fuzz:
	@tools/install-deps.sh build fuzz
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_BUILD_GUI=OFF -DQUILLMERE_BUILD_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package:
	@tools/install-deps.sh build package
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BUILD_TESTS=OFF \
	    -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

package-check: package
	tools/check-package.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-sanitize build-tsan build-bench build-fuzz build-package build-windows \
	    build-windows-package build-windows-bench
