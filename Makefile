# make run       install what the demo needs, build it, generate data/, start it
# make test      install the test tools too, build everything (the Windows zip,
#                the web folder, the Linux tarball and the Debian roots it is tested
#                in included), then run the whole suite (under its own X server
#                when there is no display) but the whole-demo flash report
# make test-build  the same without running the suite
# make flash-check  the committed flash report and its plot against the whole
#                demo read back at 60 and 85 frames/s (about half an hour; CI runs it),
#                and the dimmed pictures' report against its stretch, side by side;
#                every picture of those runs hashed, and the runs after a start time,
#                a jump and the dimming compared with the plain one to the end
# make windows   cross-build dist/afterglow-windows-x64.zip with mingw-w64
# make web      build dist/afterglow-web/ for the browser (WebAssembly, Emscripten)
# make linux     build dist/afterglow-linux-x64.tar.gz in a Debian 11 root
# make linux-roots  make the Debian 11, 12 and 13 roots the Linux tarball is tested in
# make dist      all three downloads (the web folder zipped) and dist/SHA256SUMS
# make fuzz      build the fuzz targets with clang and run each for FUZZ_SECONDS
# make playback-sweep  the playback's randomized test over PLAYBACK_SEEDS
#                (1-50 unless given), each seed 200 commands on a jittery and on a
#                frame-following clock
# make sanitize  build everything with AddressSanitizer + UndefinedBehaviorSanitizer
#                (clang) and run the suite but the real-time run and the downloads' tests
# make tsan      the playback's tests (the grid run surveyed on a thread of its own
#                beside the viewer's) under ThreadSanitizer (clang)

# The configure settings of each build are in CMakePresets.json; -B keeps these
# folders overridable.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
# Cross-built Windows libraries, kept between builds (outside the checkout).
WINDOWS_CACHE ?= $(HOME)/.cache/afterglow-windows
WEB_BUILD ?= build-web
LINUX_BUILD ?= build-linux
# The Debian roots the Linux tarball is built and tested in, the libraries built
# there and their sources, kept between builds.
LINUX_CACHE ?= $(HOME)/.cache/afterglow-linux
# Emscripten's writable cache and the libraries built for the web, kept between builds.
WEB_CACHE ?= $(HOME)/.cache/afterglow-web
FUZZ_BUILD ?= build-fuzz
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# Leaks are errors; only the listed library internals are let through, and a
# test that fails once fails the run. Mesa's shader-cache thread, still writing
# when a program exits, crashes LeakSanitizer's tracer: the checked runs keep
# no shader cache.
SANITIZER_ENV = MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

PLAYBACK_SEEDS ?= 1-50

.PHONY: test-build flash-cases native-build windows-libs web-libs linux-libs test-roots playback-sweep flash-check run test build windows web linux linux-roots dist fuzz sanitize tsan deps deps-test deps-suite deps-windows deps-web deps-linux deps-dist deps-checked configure clean

run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target afterglow
	$(BUILD)/bin/afterglow

test: test-build
	scripts/run-tests.sh $(BUILD) -LE flash-report

test-build: deps-suite configure
	$(MAKE) --no-print-directory -j 5 native-build windows-libs web-libs linux-libs test-roots
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_CACHE)
	JOBS=$(JOBS) scripts/build-web.sh $(BUILD) $(WEB_BUILD) $(WEB_CACHE)
	JOBS=$(JOBS) scripts/build-linux.sh $(BUILD) $(LINUX_BUILD) $(LINUX_CACHE)

# What make test builds before the downloads, side by side, since on a fresh
# machine each mostly waits on something else: the native build and the
# libraries on the processors, the web libraries' configure checks on one
# compiler at a time, the Debian roots on the archive and on dpkg. Cached
# libraries and roots take no time.

# With its own job count, outside make's: MAKEFLAGS emptied.
native-build:
	MAKEFLAGS= cmake --build $(BUILD) -j $(JOBS)

windows-libs:
	JOBS=$(JOBS) scripts/build-windows-libs.sh $(WINDOWS_CACHE) >/dev/null

web-libs:
	JOBS=$(JOBS) scripts/build-web-libs.sh $(WEB_CACHE) >/dev/null

linux-libs:
	JOBS=$(JOBS) scripts/build-linux-libs.sh $(LINUX_CACHE) >/dev/null

test-roots:
	scripts/linux-test-roots.sh $(BUILD)/linux-roots $(LINUX_CACHE)

flash-check: deps-test configure
	cmake --build $(BUILD) -j $(JOBS) --target afterglow-render assets
	$(MAKE) --no-print-directory flash-cases

# The flash check's cases on what is built, without building.
flash-cases:
	cd $(BUILD) && ctest --output-on-failure -j 2 -L flash-report

build: deps-test configure
	cmake --build $(BUILD) -j $(JOBS)

# The data comes from the native build's generator.
windows: deps-windows configure
	cmake --build $(BUILD) -j $(JOBS) --target assets
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_CACHE)

# The web folder's icons are the native renderer's frame.
web: deps-web configure
	cmake --build $(BUILD) -j $(JOBS) --target assets afterglow-render
	JOBS=$(JOBS) scripts/build-web.sh $(BUILD) $(WEB_BUILD) $(WEB_CACHE)

linux: deps-linux configure
	cmake --build $(BUILD) -j $(JOBS) --target assets
	JOBS=$(JOBS) scripts/build-linux.sh $(BUILD) $(LINUX_BUILD) $(LINUX_CACHE)

linux-roots: deps-linux
	scripts/linux-test-roots.sh $(BUILD)/linux-roots $(LINUX_CACHE)

# The three downloads, the web folder as a zip, and their checksums.
dist: deps-dist configure
	cmake --build $(BUILD) -j $(JOBS) --target assets afterglow-render
	JOBS=$(JOBS) scripts/build-linux.sh $(BUILD) $(LINUX_BUILD) $(LINUX_CACHE)
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_CACHE)
	JOBS=$(JOBS) scripts/build-web.sh $(BUILD) $(WEB_BUILD) $(WEB_CACHE)
	cd dist && rm -f afterglow-web.zip SHA256SUMS && \
	  cmake -E tar cf afterglow-web.zip --format=zip afterglow-web && \
	  sha256sum afterglow-linux-x64.tar.gz afterglow-windows-x64.zip afterglow-web.zip >SHA256SUMS
	cat dist/SHA256SUMS

fuzz: deps-checked configure
	cmake --build $(BUILD) -j $(JOBS) --target assets
	cmake --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target picture_fuzz music_fuzz
	$(SANITIZER_ENV) scripts/run-fuzz.sh $(FUZZ_BUILD) $(BUILD)/bin/data $(FUZZ_SECONDS)

sanitize: deps-checked
	cmake --preset sanitize -B $(SANITIZE_BUILD)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) scripts/run-tests.sh $(SANITIZE_BUILD) -LE 'long|windows|web|linux'

# Mesa's own threads synchronise where the sanitizer cannot see (scripts/tsan.supp).
tsan: deps-checked
	cmake --preset thread-sanitize -B $(TSAN_BUILD)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target playback_tests
	cd $(TSAN_BUILD) && MESA_SHADER_CACHE_DISABLE=true \
	  TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan.supp:detect_deadlocks=0:halt_on_error=1 \
	  ctest --output-on-failure -L '^playback$$'

playback-sweep: deps-test configure
	cmake --build $(BUILD) -j $(JOBS) --target playback_random_test assets
	cd $(BUILD)/bin && PLAYBACK_SEEDS=$(PLAYBACK_SEEDS) ./playback_random_test

configure:
	cmake --preset native -B $(BUILD)

deps:
	scripts/install-deps.sh run

deps-test:
	scripts/install-deps.sh run test

deps-suite:
	scripts/install-deps.sh run test windows web webtest linux

deps-windows:
	scripts/install-deps.sh run windows

deps-web:
	scripts/install-deps.sh run web

deps-linux:
	scripts/install-deps.sh run linux

deps-dist:
	scripts/install-deps.sh run windows web linux

deps-checked:
	scripts/install-deps.sh run test checked

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(WEB_BUILD) $(LINUX_BUILD) dist $(FUZZ_BUILD) $(SANITIZE_BUILD)
