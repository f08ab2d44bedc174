# The two set-up commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE    ?= examples/organ.kvx
OUTPUT     ?= out/organ.wav
SEED       ?=

.PHONY: all deps build run test test-asan install bench clean

all: build

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Renders an example instrument to a WAV file and prints where it went.
run: build
	@mkdir -p $(dir $(OUTPUT))
	SDL_VIDEODRIVER=$${SDL_VIDEODRIVER:-dummy} $(BUILD)/kavrilon $(EXAMPLE) $(OUTPUT) C-4 -5
	@echo "Rendered $(EXAMPLE) to $(abspath $(OUTPUT))"

# Every test, each in a process of its own (ctest) and every test binary whole
# in a shuffled order (the seed is printed; SEED=n repeats it), in the release
# and in the sanitizer build.
test: build test-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	./tools/run-shuffled-tests.sh $(BUILD) $(SEED)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKAVRILON_SANITIZE=ON -DKAVRILON_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	./tools/run-shuffled-tests.sh $(ASAN_BUILD) $(SEED)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done
	@./bench/batch_jobs.sh $(BUILD)/kavrilon

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
