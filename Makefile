# The two commands of the README:
#   make run   installs what is missing, builds, and starts voxdesk
#   make test  installs what is missing, builds, and runs every test
#   make package  builds the Debian package
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps node-tools configure build run test test-tsan package clean

all: build

deps:
	scripts/install-deps

# npm tools of the browser tests (playwright-core, web-ext), in the build tree
node-tools:
	scripts/install-node-tools $(BUILD)/node-tools

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/voxdesk

test: build node-tools
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900

# The threaded tests (audio device, both speech drivers, the engine layer,
# speaking to files) under ThreadSanitizer, built with clang in build-tsan.
# QProcess children start through fork() there (see tests/tsan/nopidfd.c).
TSAN_TESTS ?= audiodevice|espeak|speech|flite|voice|tofile|mp3encoder|verbs
test-tsan: deps
	CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DTW_SANITIZE=thread -DTW_BUILD_BENCH=OFF
	cmake --build build-tsan -j $(JOBS)
	LD_PRELOAD=$(CURDIR)/build-tsan/lib/libtw_nopidfd.so \
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    ctest --test-dir build-tsan --output-on-failure -j $(JOBS) --timeout 900 -R '$(TSAN_TESTS)' -LE e2e

# The Debian package, tellwick_<version>_<arch>.deb in $(BUILD)/package.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
