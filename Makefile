# The two commands of the README:
#   make run   installs what is missing, builds, and starts voxdesk
#   make test  installs what is missing, builds, and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps node-tools configure build run test clean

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

clean:
	rm -rf $(BUILD)
