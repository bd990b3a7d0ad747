# Penwell: `make run` starts the editor, `make test` runs every test headless.
.PHONY: deps bench-deps run test bench build-run build-test clean

JOBS        ?= 2
RUN_DIR     := build/run
TEST_DIR    := build/test
BENCH_DIR   := build/bench

deps:
	bash scripts/install-deps

build-run: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENWELL_TESTS=OFF
	cmake --build $(RUN_DIR) -j$(JOBS)

run: build-run
	$(RUN_DIR)/src/app/penwell

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DPENWELL_SANITIZE=ON
	cmake --build $(TEST_DIR) -j$(JOBS)

test: build-test
	bash scripts/run-tests $(TEST_DIR)

bench-deps:
	bash scripts/install-deps bench

# Every benchmark runs even when an earlier one misses a target; the exit status says whether any did.
bench: bench-deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DPENWELL_TESTS=OFF -DPENWELL_BENCH=ON
	cmake --build $(BENCH_DIR) -j$(JOBS)
	status=0; \
	bash scripts/run-benchmarks $(BENCH_DIR) || status=1; \
	python3 bench/startup.py $(BENCH_DIR)/src/app/penwell || status=1; \
	exit $$status

clean:
	rm -rf build
