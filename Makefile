# Entry points for a new user on Debian 12:
#   make demo    install what is missing, build, run the tools on examples/
#   make check   install what is missing, build, run every test, twice:
#                a normal build and an AddressSanitizer + UBSan build,
#                then histinv built with ThreadSanitizer on two threads,
#                then every fuzz harness on its corpus and a fixed-seed run,
#                then the Debian package (lintian, its unpacked programs)
#   make bench   build and run the benchmarks
#   make fuzz    run every libFuzzer harness (FUZZ_SECONDS each, default 60)
#   make install install the tools under PREFIX (default /usr/local)
#   make package build the Debian package $(BUILD)/thermochron_<version>_<arch>.deb

PREFIX ?= /usr/local
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
BUILD  ?= build
ASAN   ?= build-asan

.PHONY: all deps configure build demo check test test-asan test-tsan fuzz fuzz-check bench install package package-check clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)/bin

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The sanitizer build covers the unit and command-line tests (not the Qt
# front end, whose library is not built with the sanitizers).
test-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTHERMO_SANITIZE=ON \
	      -DTHERMO_GUI=OFF -DTHERMO_BENCH=OFF -DTHERMO_MPI=OFF
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	      ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer on the threaded inversion: histinv -j 2 on the example,
# long enough for its chains to adapt, save a checkpoint and write figures;
# any report of a data race fails it.
TSAN ?= build-tsan
test-tsan: deps
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHERMO_TSAN=ON \
	      -DTHERMO_GUI=OFF -DTHERMO_BENCH=OFF -DTHERMO_MPI=OFF
	cmake --build $(TSAN) -j $(JOBS) --target histinv
	bash tests/tsan/histinv.sh $(TSAN)/bin/histinv

# Every libFuzzer harness for FUZZ_SECONDS each: an open search with random
# seeds, whose corpus grows from one run to the next.
FUZZ_SECONDS ?= 60
fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# For make check: each harness replays its committed corpus, then tries
# FUZZ_RUNS mutations from a fixed seed, so every machine runs the same inputs
# and a result can be reproduced.
FUZZ_RUNS ?= 100000
fuzz-check: deps
	FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/fuzz.sh

# The package: lintian, then the programs and pages of the unpacked tree.
package-check: package
	bash tests/package/check_package.sh $(BUILD)

check: test test-asan test-tsan fuzz-check package-check

bench: configure
	cmake --build $(BUILD) -j $(JOBS)
	bash scripts/bench.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Programs in /usr/bin, manual pages, examples in /usr/share/doc/thermochron;
# dependencies from the programs' shared libraries (dpkg-shlibdeps).
package: build
	rm -f $(BUILD)/thermochron_*.deb
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) build-fuzz
