# The Glimmet Den — the two commands and a few more.
#   make run    install what is missing, build, serve http://localhost:3000
#   make test   install what is missing, build, run every test suite
SHELL := /bin/bash
BUILD_DIR ?= build
PORT ?= 3000
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build native ui bench bootstrap format clean

bootstrap:
	@scripts/bootstrap

$(BUILD_DIR)/build.ninja:
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

native: bootstrap $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR)

ui: bootstrap
	@cd ui && npm run --silent build >/dev/null

build: native ui

run: build
	@echo "The Glimmet Den is at http://localhost:$(PORT)"
	@SERVICE_ENV=production PORT=$(PORT) $(BUILD_DIR)/bin/glimmet-server

test: build
	@BUILD_DIR=$(BUILD_DIR) scripts/test

bench: build
	@bench/run

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')
	@cd ui && npx prettier --write . >/dev/null

clean:
	@rm -rf $(BUILD_DIR) dist
