# make run      install what the demo needs, build it, generate data/, start it
# make test     install the test tools too, build everything (the Windows zip
#               included), then run the whole suite (under its own X server
#               when there is no display)
# make windows  cross-build dist/afterglow-windows-x64.zip with mingw-w64
BUILD ?= build
WINDOWS_BUILD ?= build-windows
# Cross-built Windows libraries, kept between builds (outside the checkout).
WINDOWS_CACHE ?= $(HOME)/.cache/afterglow-windows
JOBS ?= $(shell nproc)

.PHONY: run test build windows deps deps-test deps-suite deps-windows configure clean

run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target afterglow
	$(BUILD)/bin/afterglow

test: deps-suite configure
	cmake --build $(BUILD) -j $(JOBS)
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_CACHE)
	scripts/run-tests.sh $(BUILD)

build: deps-test configure
	cmake --build $(BUILD) -j $(JOBS)

# The data comes from the native build's generator.
windows: deps-windows configure
	cmake --build $(BUILD) -j $(JOBS) --target assets
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD) $(WINDOWS_BUILD) $(WINDOWS_CACHE)

configure:
	cmake -S . -B $(BUILD)

deps:
	scripts/install-deps.sh run

deps-test:
	scripts/install-deps.sh run test

deps-suite:
	scripts/install-deps.sh run test windows

deps-windows:
	scripts/install-deps.sh run windows

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) dist
