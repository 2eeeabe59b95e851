# make run   install what is missing, build, generate data/, start the demo
# make test  the same set-up, then the whole test suite (under its own X server
#            when there is no display)
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure clean

run: build
	$(BUILD)/bin/afterglow

test: build
	scripts/run-tests.sh $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD)

deps:
	scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
