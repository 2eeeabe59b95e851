# make run   install what the demo needs, build it, generate data/, start it
# make test  install the test tools too, build everything, then run the whole
#            suite (under its own X server when there is no display)
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps deps-test configure clean

run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target afterglow
	$(BUILD)/bin/afterglow

test: deps-test configure
	cmake --build $(BUILD) -j $(JOBS)
	scripts/run-tests.sh $(BUILD)

build: deps-test configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	cmake -S . -B $(BUILD)

deps:
	scripts/install-deps.sh run

deps-test:
	scripts/install-deps.sh run test

clean:
	rm -rf $(BUILD)
