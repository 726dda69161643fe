# The two commands of the README:
#   make example   builds the program alone (no GoogleTest needed) and runs it on the bundled
#                  example in out/example/
#   make test      builds everything (program, tests, tools, benchmarks) and runs every test
# Each first runs tools/ensure-deps.sh, which installs what is missing when run as root
# (`make test` also GoogleTest). `make build` builds everything, the tests when GoogleTest is
# found.
# `make fuzz FUZZ_SECONDS=60` builds the fuzz targets of the readers with clang++ in build-fuzz/
# and runs each for that many seconds (FUZZ_TARGETS=pedigree,data picks some, FUZZ_JOBS=3 runs
# several at once); see fuzz/CMakeLists.txt. It is no part of `make test`.
# `make tsan` builds the program and the tests of its threads (the work team, the thread plan,
# the runs at several thread counts) with ThreadSanitizer in build-tsan/ and runs them;
# `make tsan TSAN_CXX=clang++ TSAN_BUILD=build-clang-tsan` does the same with clang.
# Run only on purpose: `make regen-examples` writes the examples and the files their test
# expects again (review them with git diff before committing).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
EXAMPLE ?= examples/default
EXAMPLE_INPUT ?= example.inp
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= all
FUZZ_JOBS ?= 1
TSAN_CXX ?= c++
TSAN_BUILD ?= build-tsan

# The tests are built when GoogleTest is found (TVX_TESTS=AUTO); `make test` asks for them (ON).
CONFIGURE = cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

.PHONY: all build example test tsan regen-examples deps deps-tests clean fuzz

all: build

deps:
	@sh tools/ensure-deps.sh

deps-tests:
	@sh tools/ensure-deps.sh --tests

build: deps
	$(CONFIGURE) -DTVX_TESTS=AUTO >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

example: deps
	$(CONFIGURE) -DTVX_TESTS=AUTO >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target tessivondra
	rm -rf out/example && mkdir -p out/example && cp -R $(EXAMPLE)/. out/example/
	cd out/example && ../../$(BUILD)/tessivondra $(EXAMPLE_INPUT)
	@echo
	@echo "Outputs are in out/example/: Tessivondra.log and the TVX_* report files."

test: deps-tests
	$(CONFIGURE) -DTVX_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

tsan: deps-tests
	cmake -S . -B $(TSAN_BUILD) -G "$(GENERATOR)" -DCMAKE_CXX_COMPILER="$(TSAN_CXX)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTVX_TSAN=ON -DTVX_TESTS=ON -DTVX_BENCH=OFF >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tvxtests
	ctest --test-dir $(TSAN_BUILD) -j $(JOBS) --output-on-failure

regen-examples: build
	sh tools/regen-examples.sh $(BUILD)

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -G "$(GENERATOR)" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTVX_FUZZ=ON -DTVX_TESTS=OFF -DTVX_BENCH=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tvxfuzz
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) build-asan build-clang-asan build-tsan build-clang-tsan $(FUZZ_BUILD) out
