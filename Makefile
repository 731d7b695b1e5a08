# Lumadex32 - the two commands that do all the set-up on a fresh machine:
#   make run    install what is missing, build, start the program's main job
#   make test   install what is missing, build, run the whole test suite
#   make deb    install what is missing, build, make the Debian package in out/
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test asan-test install uninstall deb clean
PREFIX ?= /usr/local

all: build

deps:
	bash scripts/install-deps

# Builds go through ccache when it is there (scripts/compiler-cache says how).
CACHE_FLAGS = $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR = $(CURDIR)
export CCACHE_NOHASHDIR = true

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CACHE_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-main

test: build
	bash scripts/run-tests $(BUILD)

# The sanitizer build lists each test program's tests while it builds, so
# the leak suppressions for third-party libraries apply to the build as well.
asan-test: export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
asan-test:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DLUMADEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last install put in place, then the folders it made.
uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "nothing installed from $(BUILD)"; exit 0; }
	xargs -d '\n' rm -f < $(BUILD)/install_manifest.txt
	bash scripts/remove-empty-dirs $(PREFIX) < $(BUILD)/install_manifest.txt
	rm -f $(BUILD)/install_manifest.txt

# The Debian package, in out/: install it with "sudo apt install ./out/lumadex32_*.deb".
deb: build
	cd $(BUILD) && cpack -G DEB -B $(CURDIR)/out
	@ls $(CURDIR)/out/*.deb

clean:
	rm -rf build build-asan
