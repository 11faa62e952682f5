# The two commands of the README:
#   make run   installs what is missing, builds, and starts voxdesk
#   make test  installs what is missing, builds, and runs every test
#   make package  builds the Debian package
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test package clean

all: build

deps:
	scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/voxdesk

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 900

# The Debian package, tellwick_<version>_<arch>.deb in $(BUILD)/package.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
