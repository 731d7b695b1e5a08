# Lumadex32 - the two commands that do all the set-up on a fresh machine:
#   make run    install what is missing, build, start the program's main job
#   make test   install what is missing, build, run the whole test suite
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test asan-test install uninstall clean
PREFIX ?= /usr/local

all: build

deps:
	bash scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-main

test: build
	bash scripts/run-tests $(BUILD)

asan-test:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DLUMADEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last install put in place, then the folders it made.
uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "nothing installed from $(BUILD)"; exit 0; }
	xargs -d '\n' rm -f < $(BUILD)/install_manifest.txt
	rmdir --ignore-fail-on-non-empty $(PREFIX)/share/lumadex32/support/help $(PREFIX)/share/lumadex32/support $(PREFIX)/share/lumadex32 2>/dev/null || true
	rm -f $(BUILD)/install_manifest.txt

clean:
	rm -rf build build-asan
