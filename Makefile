# `make run` starts the program, `make test` builds and runs every test, and
# `make package` builds build/zarnik_VERSION_amd64.deb; each installs the
# Debian packages it needs first.

PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libxcb1-dev \
            qt6-base-dev qt6-qpa-plugins qt6-wayland libxkbcommon-dev fonts-liberation \
            xvfb xauth openbox xdotool imagemagick desktop-file-utils time util-linux \
            python3 help2man man-db bash-completion dpkg-dev file lintian \
            g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 e2fsprogs python3-pefile
BUILD := build/default
JOBS := $(shell nproc)

.PHONY: run test bench build windows package packages clean

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no graphical display (DISPLAY and WAYLAND_DISPLAY are unset);" \
	       "to try it on a virtual one: xvfb-run -a make run" >&2; \
	  exit 1; \
	fi
	$(BUILD)/ui/zarnik

test: packages
	cmake --preset default
	cmake --build --preset default
	ctest --preset default -j $(JOBS)
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(JOBS)
	$(MAKE) windows
	tools/wine-ctest -j $(JOBS)

bench: build
	cd $(BUILD) && ./bench/zarnik-bench
	bench/peak_memory.sh $(BUILD)/cli/zarnik-cli $(BUILD)

package: build
	cpack --preset default

build: packages
	cmake --preset default
	cmake --build --preset default

# zarnik-cli.exe for 64-bit Windows, cross-built; tools/wine-ctest tests it.
windows: packages
	cmake --preset windows
	cmake --build --preset windows

packages:
	@tools/install-packages $(PACKAGES)

clean:
	rm -rf build
