# `make run` starts the program, `make test` builds and runs every test (the
# fuzz targets briefly; `make fuzz` runs them for minutes), and `make package`
# builds build/zarnik_VERSION_amd64.deb; each installs the Debian packages it
# needs first.

# What building the program needs, and what the tests need beside it.
BUILD_PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libxcb1-dev \
                  qt6-base-dev qt6-qpa-plugins qt6-wayland libxkbcommon-dev fonts-liberation zlib1g-dev libacl1-dev \
                  python3 help2man bash-completion
TEST_PACKAGES := xvfb xauth openbox xdotool imagemagick desktop-file-utils time util-linux strace p7zip-full \
                 man-db dpkg-dev file lintian zip unzip clang libclang-rt-14-dev \
                 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev googletest \
                 wine wine64 e2fsprogs mount python3-pefile nsis acl attr p7zip-full libarchive-tools \
                 openarena-081-maps blobandconquer-data openarena-oacmp1 \
                 weston dbus-daemon python3-pyatspi at-spi2-core qt6ct xdg-utils shared-mime-info libglib2.0-bin
BUILD := build/default
JOBS := $(shell nproc)
FUZZ_BUILD := build/fuzz
FUZZ_TARGETS := zip_records_fuzz zip_archive_fuzz map_header_fuzz splice_fuzz
FUZZ_SECONDS ?= 180
# Runs of each target in fuzz-smoke. splice_fuzz deflates and splices whole
# streams for every input, eight times slower than the others; its 1000 runs
# reach 1016 of the 1039 edges that 5000 reach.
FUZZ_SMOKE_RUNS := 5000
FUZZ_SMOKE_RUNS_splice_fuzz := 1000

.PHONY: run test bench build windows package build-packages packages clean fuzz fuzz-build fuzz-smoke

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
	$(MAKE) fuzz-smoke
	$(MAKE) windows
	tools/wine-ctest -j $(JOBS)

bench: packages build
	cd $(BUILD) && ./bench/zarnik-bench
	bench/peak_memory.sh $(BUILD)/cli/zarnik-cli $(BUILD)
	bench/peak_memory_pk3.sh $(BUILD)/cli/zarnik-cli $(BUILD)
	bench/pack_bench.sh $(BUILD)/cli/zarnik-cli $(BUILD)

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
	cmake -S tests/fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD)

# Each fuzz target for FUZZ_SECONDS from the seeds in tests/fuzz/corpus; what
# it finds stays in build/fuzz (crashes as build/fuzz/crash-*).
fuzz: fuzz-build
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	  $(FUZZ_BUILD)/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$target tests/fuzz/corpus/$${target%_fuzz} || exit 1; \
	done

# The same briefly, with a fixed seed and run count, so that it is repeatable.
fuzz-smoke: fuzz-build
	@for run in $(foreach target,$(FUZZ_TARGETS),$(target):$(or $(FUZZ_SMOKE_RUNS_$(target)),$(FUZZ_SMOKE_RUNS))); do \
	  target=$${run%:*} && \
	  rm -rf $(FUZZ_BUILD)/smoke/$$target && mkdir -p $(FUZZ_BUILD)/smoke/$$target && \
	  $(FUZZ_BUILD)/$$target -seed=1 -runs=$${run#*:} -timeout=10 -artifact_prefix=$(FUZZ_BUILD)/ \
	    $(FUZZ_BUILD)/smoke/$$target tests/fuzz/corpus/$${target%_fuzz} 2>$(FUZZ_BUILD)/smoke/$$target.log || \
	    { cat $(FUZZ_BUILD)/smoke/$$target.log; exit 1; }; \
	  tail -n 1 $(FUZZ_BUILD)/smoke/$$target.log; \
	done

build-packages:
	@tools/install-packages $(BUILD_PACKAGES)

packages:
	@tools/install-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

clean:
	rm -rf build
