# Penwell: `make run` starts the editor, `make test` runs every test headless, `make check`
# the quick lanes a contributor runs after each change.
.PHONY: deps bench-deps run test check hardening bench build-run build-test build-hardening install deb clean fuzz

JOBS        ?= 2
# Ninja schedules the whole build at once; make's per-folder steps left a core idle.
export CMAKE_GENERATOR ?= Ninja
RUN_DIR     := build/run
TEST_DIR    := build/test
HARD_DIR    := build/hardening
BENCH_DIR   := build/bench
DEB_DIR     := build/deb
FUZZ_DIR    := build/fuzz
FUZZ_SECONDS ?= 60
# Kills of each save in `make test`; `make hardening` runs the full proof.
TEST_KILL_ROUNDS ?= 12
FULL_KILL_ROUNDS ?= 50
PREFIX      ?= /usr/local

deps:
	bash scripts/install-deps

build-run: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENWELL_TESTS=OFF
	cmake --build $(RUN_DIR) -j$(JOBS)

run: build-run
	$(RUN_DIR)/src/app/penwell

# The unit, window and fuzz-replay lanes, under AddressSanitizer and UndefinedBehaviorSanitizer;
# line tables are all the sanitizers' reports need, and much cheaper than full debug info.
build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPENWELL_SANITIZE=ON \
	  "-DPENWELL_TEST_LANES=unit;window;fuzz"
	cmake --build $(TEST_DIR) -j$(JOBS)

# The hardening and packaging lanes, optimised as the program ships: the kills, full disks and
# huge inputs prove what happens to the files, which needs no sanitizer and much time under one.
build-hardening: deps
	cmake -S . -B $(HARD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  "-DPENWELL_TEST_LANES=hardening;packaging"
	cmake --build $(HARD_DIR) -j$(JOBS)

# The contributor's loop: logic and window tests.
check: build-test
	bash scripts/run-tests $(TEST_DIR) -L 'unit|window'

# Every lane. The libFuzzer run is `make fuzz`: the corpus replay here covers what it found.
test: build-test build-hardening
	bash scripts/run-tests $(TEST_DIR)
	PENWELL_KILL_ROUNDS=$(TEST_KILL_ROUNDS) bash scripts/run-tests $(HARD_DIR)

# The full kill proof: every save killed FULL_KILL_ROUNDS times.
hardening: build-hardening
	PENWELL_KILL_ROUNDS=$(FULL_KILL_ROUNDS) bash scripts/run-tests $(HARD_DIR) -L hardening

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
# checked-in corpus among its tests.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPENWELL_FUZZ=ON -DPENWELL_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzz_ini fuzz_rtf fuzz_wrentext fuzz_sectioned fuzz_boiler fuzz_textcodec fuzz_projects fuzz_update fuzz_occurrences
	bash tests/fuzz/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
