# Front door of the build: every target installs what is missing, then drives CMake + Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD?= build-bench
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build run test test-asan bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh base

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./tavorin

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTAVORIN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTAVORIN_BENCH=ON -DTAVORIN_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	mkdir -p $(BUILD)/bench
	@for b in $(BENCH_BUILD)/bench/bench_*; do \
	  n=$$(basename $$b); echo "== $$n"; \
	  $$b --benchmark_out=$(BUILD)/bench/$$n.json --benchmark_out_format=json || exit 1; \
	  python3 scripts/bench-ratio.py $(BUILD)/bench/$$n.json || true; \
	done

fuzz: deps
	@scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORIN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@# The sound fuzzer starts from a few of the game's own sounds (generated, not committed).
	@mkdir -p $(FUZZ_BUILD)/corpus/fuzz_sound
	@for s in Click Step1 Coin1; do f=$(FUZZ_BUILD)/GameFolder/Data/Sounds/$$s.ogg; \
	  [ -f $$f ] && { printf '\000'; cat $$f; } > $(FUZZ_BUILD)/corpus/fuzz_sound/seed-$$s.ogg || true; done
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  n=$$(basename $$f); echo "== $$n ($(FUZZ_SECONDS) s)"; mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_BUILD)/corpus/$$n fuzz/corpus/$$n || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
