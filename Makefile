# Penwell: `make run` starts the editor, `make test` runs every test headless.
.PHONY: deps bench-deps run test bench build-run build-test install deb clean fuzz

JOBS        ?= 2
RUN_DIR     := build/run
TEST_DIR    := build/test
BENCH_DIR   := build/bench
DEB_DIR     := build/deb
FUZZ_DIR    := build/fuzz
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 10
PREFIX      ?= /usr/local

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

# After the tests, a short run of every fuzz target, so that each run of the tests also tries
# inputs nobody has written down.
test: build-test
	bash scripts/run-tests $(TEST_DIR)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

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

# `make install PREFIX=/usr DESTDIR=/tmp/root` stages an installation.
install: build-run
	DESTDIR="$(DESTDIR)" cmake --install $(RUN_DIR) --prefix $(PREFIX)

# The Debian package, built apart: packages do not check for updates by themselves.
deb: deps
	cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENWELL_TESTS=OFF -DPENWELL_UPDATE_CHECK_ON_SHOW=OFF
	cmake --build $(DEB_DIR) -j$(JOBS)
	cd $(DEB_DIR) && cpack -G DEB
	@ls $(DEB_DIR)/penwell_*.deb

# libFuzzer under ASan and UBSan (clang), each target for FUZZ_SECONDS; `make test` replays the
# checked-in corpus among its tests and then runs this for TEST_FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPENWELL_FUZZ=ON -DPENWELL_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzz_ini fuzz_rtf fuzz_wrentext fuzz_sectioned fuzz_boiler fuzz_textcodec fuzz_projects fuzz_update fuzz_occurrences
	bash tests/fuzz/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
