# The Glimmet Den — the two commands and a few more.
#   make run    install what is missing, build, serve http://localhost:3000
#   make test   install what is missing, build, run every test suite
SHELL := /bin/bash
BUILD_DIR ?= build
PORT ?= 3000
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build native ui bench bootstrap format clean desktop

bootstrap:
	@scripts/bootstrap

# Each builds only what it needs, one build at a time per folder
# (scripts/build-native); the UI is rebuilt only when its sources changed.
native: bootstrap
	@BUILD_DIR=$(BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/build-native

ui: bootstrap
	@BUILD_DIR=$(BUILD_DIR) scripts/build-ui

# The UI first: the desktop host packs the built UI into its asset table.
build: ui native

# The API service with the embedded cloud and the built UI; no desktop host.
run: ui
	@BUILD_DIR=$(BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/build-native glimmet-server
	@echo "The Glimmet Den is at http://localhost:$(PORT)"
	@SERVICE_ENV=production PORT=$(PORT) $(BUILD_DIR)/bin/glimmet-server

# The desktop window against the local API service (needs a display).
desktop: build
	@SERVICE_ENV=production PORT=$(PORT) $(BUILD_DIR)/bin/glimmet-server & server=$$!; \
	  trap 'kill $$server 2>/dev/null' EXIT; \
	  $(BUILD_DIR)/bin/glimmet-den

# The test programs and the programs they start (the desktop window tests
# included), not the benchmarks or the desktop executable.
test: ui
	@BUILD_DIR=$(BUILD_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/build-native glimmet_test_programs
	@BUILD_DIR=$(BUILD_DIR) scripts/test

bench: build
	@bench/run

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')
	@cd ui && npx prettier --write . >/dev/null

clean:
	@rm -rf $(BUILD_DIR) dist
