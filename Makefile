# The two commands of the README:
#   make example   builds the program and runs it on the bundled example in out/example/
#   make test      builds the program and runs every test
# Run only on purpose: `make regen-examples` writes the examples and the files their test
# expects again (review them with git diff before committing).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
EXAMPLE ?= examples/default
EXAMPLE_INPUT ?= example.inp

.PHONY: all build example test regen-examples deps clean

all: build

deps:
	@sh tools/ensure-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

example: build
	rm -rf out/example && mkdir -p out/example && cp -R $(EXAMPLE)/. out/example/
	cd out/example && ../../$(BUILD)/tessivondra $(EXAMPLE_INPUT)
	@echo
	@echo "Outputs are in out/example/: Tessivondra.log and the TVX_* report files."

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

regen-examples: build
	sh tools/regen-examples.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-clang-asan out
