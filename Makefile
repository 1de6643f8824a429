# Everyday commands. Each installs what is missing and builds first.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench clean test-asan fuzz package windows windows-gui

all: build

deps:
	@bash scripts/install-deps.sh

# Warnings stop the developers' build; a packager's plain cmake does not use -Werror.
configure: deps
	@cmake -S . -B $(BUILD) -DWAKANTO_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Opens a fresh copy of the bundled sample plan: the program rewrites the file
# it opens, so the sample itself is never handed to it.
run: build
	@bash scripts/run-sample.sh $(BUILD)

bench: build
	@bash scripts/run-benchmarks.sh $(BUILD)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@JOBS=$(JOBS) bash scripts/test-asan.sh build-asan

# Each fuzz target for FUZZ_SECONDS seconds, JOBS at a time (clang, libFuzzer),
# built in the sanitizer tree beside the tests.
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh build-asan

# The Debian package, built in Release into build-package/, checked (lintian,
# desktop entry, AppStream, file type) and copied into $(BUILD)/. With
# PACKAGE_BUILD=$(BUILD), packs $(BUILD) itself, which must have been
# configured with the package's flags (as .ci/run does).
PACKAGE_BUILD ?= build-package
package: deps
	@JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" bash scripts/package.sh $(BUILD) $(PACKAGE_BUILD)

# The Windows parts, cross-built with mingw-w64 from Debian's sources of the
# libraries (cached, see scripts/windows/build-deps.sh), tested under Wine,
# packed as a zip, all in build-windows/.
WINDOWS_BUILD ?= build-windows
windows:
	@JOBS=$(JOBS) bash scripts/windows/build.sh $(WINDOWS_BUILD)

# The program for Windows: Qt's base cross-built from Debian's source (cached;
# about an hour the first time, see scripts/windows/build-qt.sh), wakanto.exe
# laid out with its DLLs, the installer, and a smoke test under Wine and Xvfb,
# all in build-windows-gui/. Not part of CI.
WINDOWS_GUI_BUILD ?= build-windows-gui
windows-gui:
	@JOBS=$(JOBS) bash scripts/windows/build-gui.sh $(WINDOWS_GUI_BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-package $(WINDOWS_BUILD) $(WINDOWS_GUI_BUILD)
