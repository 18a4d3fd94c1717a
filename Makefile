# The two commands of the README: `make run` and `make test`. Both do all set-up first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup page build run test clean

setup:
	@scripts/setup

page: setup
	@apps/audio-native-wasm/build.sh
	@cd page && npm run --silent build > ../.page-build.log 2>&1 || { cat ../.page-build.log; exit 1; }

build: page
	@cmake -S . -B $(BUILD) -DLUMETTA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory --quiet

run: build
	@scripts/run $(BUILD)/lumetta

test: build
	@scripts/test $(BUILD)

clean:
	rm -rf $(BUILD) build-asan $(BUILD)-fuzz page/dist
