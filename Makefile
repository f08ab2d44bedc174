# The two set-up commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE    ?= examples/organ.kvx
OUTPUT     ?= out/organ.wav
SEED       ?=

.PHONY: all deps build run test test-asan test-fuzz fuzz fuzz-build install bench clean

all: build

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKAVRILON_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# Renders an example instrument to a WAV file and prints where it went.
run: build
	@mkdir -p $(dir $(OUTPUT))
	SDL_VIDEODRIVER=$${SDL_VIDEODRIVER:-dummy} $(BUILD)/kavrilon $(EXAMPLE) $(OUTPUT) C-4 -5
	@echo "Rendered $(EXAMPLE) to $(abspath $(OUTPUT))"

# Every test, each in a process of its own (ctest) and every test binary whole
# in a shuffled order (the seed is printed; SEED=n repeats it), in the release
# and in the sanitizer build; then each fuzz target for a minute.
test: build test-asan test-fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	./tools/run-shuffled-tests.sh $(BUILD) $(SEED)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKAVRILON_SANITIZE=ON -DKAVRILON_BENCH=OFF -DKAVRILON_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	./tools/run-shuffled-tests.sh $(ASAN_BUILD) $(SEED)

# The fuzz targets of tests/fuzz, built with clang and libFuzzer under the
# address and undefined-behaviour sanitizers (warnings are not errors there:
# the project's own builds use GCC).
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DKAVRILON_FUZZ=ON -DKAVRILON_TESTS=OFF -DKAVRILON_BENCH=OFF -DKAVRILON_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_param_file fuzz_screens

# Each fuzz target for FUZZ_SECONDS seconds (default three minutes).
fuzz: fuzz-build
	./tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	./tools/run-fuzzers.sh $(FUZZ_BUILD) 60

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done
	@./bench/batch_jobs.sh $(BUILD)/kavrilon
	@./bench/startup.sh $(BUILD)/kavrilon

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
