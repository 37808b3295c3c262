# The two everyday commands: `make run` builds quorvane and starts it in
# examples/; `make test` installs what the tests need (as root on Debian) and
# runs every test, the R package's check included. The other targets are for CI and measurements.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
THREAD_DIR ?= build-thread
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS = --output-on-failure --no-tests=error -j $(JOBS)
# Warnings are errors (the tested compiler is Debian's); `make run WERROR=OFF`
# builds with another compiler whose warnings we have not seen.
WERROR ?= ON

.PHONY: all build run test test-sanitize test-thread test-windows dist-windows fuzz prerequisites bench \
	bench-targets bench-memory bench-methods bench-study bench-r r-package map-example clean \
	format check-format

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program: the test suite is built by `make test`.
run:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvane
	cd examples && ../$(BUILD_DIR)/quorvane

prerequisites:
	tools/test-prerequisites.sh

test: prerequisites build
	cd $(BUILD_DIR) && ctest $(CTEST_FLAGS)
	JOBS=$(JOBS) tools/r-package.sh check $(BUILD_DIR)/quorvane

# The R package (r/ with the program's core sources): build-r/quorvane_VERSION.tar.gz,
# which `R CMD INSTALL` installs; bench-r times it against the program.
r-package:
	tools/r-package.sh build

bench-r: build
	bench/r_bench.sh $(BUILD_DIR)/quorvane

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer. The
# end-to-end tests preload faketime, which the sanitizer runtime would
# otherwise refuse.
test-sanitize: prerequisites
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON \
	  -DQUORVANE_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS)

# The same suite under ThreadSanitizer: the result files' writer thread runs
# in every whole run, in process and in the real binary.
test-thread: prerequisites
	cmake -S . -B $(THREAD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE_THREAD=ON \
	  -DQUORVANE_WERROR=$(WERROR)
	cmake --build $(THREAD_DIR) -j $(JOBS)
	cd $(THREAD_DIR) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tools/tsan-suppressions.txt ctest $(CTEST_FLAGS)

# The Windows build: cross-compiled with mingw-w64, every test run under Wine
# (installs its Debian packages as root); dist-windows makes the zip.
test-windows:
	tools/windows.sh test

dist-windows:
	tools/windows.sh dist

# Four libFuzzer targets (data reader, number formatting, whole run, lists) under
# AddressSanitizer and UndefinedBehaviorSanitizer, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz:
	tools/test-prerequisites.sh clang libclang-rt-14-dev
	tools/fuzz.sh $(FUZZ_SECONDS)

# The committed clang-format style over every C++ source: `format` rewrites
# the files, `check-format` (run by CI) fails on the first file that differs.
FORMATTED = git ls-files -z -- '*.cpp' '*.h'
format:
	tools/test-prerequisites.sh clang-format
	$(FORMATTED) | xargs -0 clang-format -i

check-format:
	tools/test-prerequisites.sh clang-format
	$(FORMATTED) | xargs -0 clang-format --dry-run --Werror

# Figures only: time, peak memory, output size and the floor of writing the
# same bytes, for samples of 30 to 3000 persons; then command-line runs of
# 200 classrooms at -j 1 and -j processors, and one school from the command
# line against the dialogue; then the backbone analysis's phases, its
# false-positive check and whole runs with and without it.
bench: build
	bench/run_bench.sh $(BUILD_DIR)/quorvane
	cmake --build $(BUILD_DIR) --target quorvane_folder_bench
	bench/batch_bench.sh $(BUILD_DIR)/quorvane $(BUILD_DIR)/quorvane_folder_bench
	$(BUILD_DIR)/tests/quorvane_picture_bench
	bench/backbone_bench.sh $(BUILD_DIR)

# The figures the speed targets are stated in, alone: single runs at 1000
# and 3000 persons (and 10000 with BENCH_LARGE=1) against the cat floors, a
# batch of 60 schools of 300 at -j 1 and -j processors against the floor's
# own speed-up, --tables --html at 1000 and 3000 persons against the plain
# run, and the file of large counts against the Python peer.
bench-targets: build
	bench/run_bench.sh $(BUILD_DIR)/quorvane 1000 3000 $(if $(filter 1,$(BENCH_LARGE)),10000)
	BATCH_PERSONS=0 bench/batch_bench.sh $(BUILD_DIR)/quorvane
	bench/backbone_bench.sh $(BUILD_DIR) 1000 3000
	bench/large_counts_bench.sh $(BUILD_DIR)/quorvane

# Two batches at once with one --combined name, 60 rounds: how many left one
# batch's three study tables (all of them must).
bench-study: build
	bench/study_race.py $(BUILD_DIR)/quorvane 60

# Peak memory (GNU time) of whole runs beside the run's own estimate: the
# schools of 1000 and 3000, one group of 5000 members and the two 24 MB
# files (and the schools of 10000 and 20000 with BENCH_LARGE=1), plain,
# with --tables --null-samples 0 and with --tables.
bench-memory: build
	tools/test-prerequisites.sh time
	bench/memory_bench.sh $(BUILD_DIR)/quorvane

# The peer-group analysis measured: false ties in structureless classrooms
# for each model and correction, recovery of planted groups, run times.
bench-methods: build
	/usr/bin/python3 bench/methods_bench.py $(BUILD_DIR)/quorvane

# The pictures of the map page in docs/ (the README's, docs/map-example.png,
# and three more), from the pages that `quorvane --html` writes, in headless
# Chromium.
map-example: build
	tools/map_example.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(THREAD_DIR) build-r build-windows build-windows-reference build-windows-dist build-fuzz
