# `make run` starts the program, `make test` builds and runs every test (the
# fuzz targets briefly; `make fuzz` runs them for minutes), and `make package`
# builds build/zarnik_VERSION_amd64.deb; each installs the Debian packages it
# needs first.

# What building the program needs, and what the tests need beside it.
BUILD_PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libxcb1-dev \
                  qt6-base-dev qt6-qpa-plugins qt6-wayland libxkbcommon-dev fonts-liberation zlib1g-dev libacl1-dev \
                  python3 help2man bash-completion
TEST_PACKAGES := xvfb xauth openbox xfwm4 x11-utils xdotool imagemagick desktop-file-utils time util-linux strace p7zip-full \
                 man-db dpkg-dev file lintian zip unzip clang libclang-rt-14-dev \
                 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev googletest \
                 wine wine64 e2fsprogs mount python3-pefile nsis acl attr p7zip-full libarchive-tools \
                 openarena-081-maps blobandconquer-data openarena-oacmp1 advancecomp \
                 weston dbus-daemon python3-pyatspi at-spi2-core qt6ct xdg-utils shared-mime-info libglib2.0-bin appstream zsh fish
BUILD := build/default
JOBS := $(shell nproc)
FUZZ_SECONDS ?= 180

.PHONY: run test bench build windows package build-packages packages clean fuzz fuzz-build fuzz-smoke

# Told before anything is built when there is no display to show it on;
# only the window program is built.
run: build-packages
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no graphical display (DISPLAY and WAYLAND_DISPLAY are unset);" \
	       "to try it on a virtual one: xvfb-run -a make run" >&2; \
	  exit 1; \
	fi
	cmake --preset default
	cmake --build --preset default --target zarnik
	$(BUILD)/ui/zarnik

# Each preset's workflow configures, builds and tests (CMakePresets.json);
# the Windows one runs with Wine made ready around it.
test: packages
	CTEST_PARALLEL_LEVEL=$(JOBS) cmake --workflow --preset default
	CTEST_PARALLEL_LEVEL=$(JOBS) cmake --workflow --preset sanitize
	CTEST_PARALLEL_LEVEL=$(JOBS) cmake --workflow --preset fuzz
	CTEST_PARALLEL_LEVEL=$(JOBS) tools/wine-ctest --workflow

bench: packages build
	cd $(BUILD) && ./bench/zarnik-bench
	bench/peak_memory.sh $(BUILD)/cli/zarnik-cli $(BUILD)
	bench/peak_memory_pk3.sh $(BUILD)/cli/zarnik-cli $(BUILD)
	bench/pack_bench.sh $(BUILD)/cli/zarnik-cli $(BUILD)
	bench/debian_packs.sh $(BUILD)/cli/zarnik-cli $(BUILD)

package: packages build
	cpack --preset default

build: build-packages
	cmake --preset default
	cmake --build --preset default

# zarnik.exe and zarnik-cli.exe for 64-bit Windows, cross-built, and build/windows/zarnik-VERSION-windows-x64.zip;
# tools/wine-ctest tests them.
windows: packages
	cmake --preset windows
	cmake --build --preset windows

fuzz-build: packages
	cmake --preset fuzz
	cmake --build --preset fuzz

# Each fuzz target (tests/fuzz/CMakeLists.txt) for FUZZ_SECONDS from the
# seeds in tests/fuzz/corpus; what it finds stays in build/fuzz (crashes as
# build/fuzz/crash-*).
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz

# The same briefly, with a fixed seed and run count, so that it is repeatable.
fuzz-smoke: packages
	cmake --workflow --preset fuzz

build-packages:
	@tools/install-packages $(BUILD_PACKAGES)

packages:
	@tools/install-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

clean:
	rm -rf build
