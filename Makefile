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

# Configured every time (a few seconds): a component folder that appears
# after the first configure must join the build.
native: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)

ui: bootstrap
	@cd ui && npm run --silent build >/dev/null

# The UI first: the desktop host packs the built UI into its asset table.
build: ui native

run: build
	@echo "The Glimmet Den is at http://localhost:$(PORT)"
	@SERVICE_ENV=production PORT=$(PORT) $(BUILD_DIR)/bin/glimmet-server

# The desktop window against the local API service (needs a display).
desktop: build
	@SERVICE_ENV=production PORT=$(PORT) $(BUILD_DIR)/bin/glimmet-server & server=$$!; \
	  trap 'kill $$server 2>/dev/null' EXIT; \
	  $(BUILD_DIR)/bin/glimmet-den

test: build
	@BUILD_DIR=$(BUILD_DIR) scripts/test

bench: build
	@bench/run

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')
	@cd ui && npx prettier --write . >/dev/null

clean:
	@rm -rf $(BUILD_DIR) dist
