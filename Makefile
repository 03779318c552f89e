# The two commands of the README: `make run` plays, `make test` builds and passes every test, once under the
# sanitizers and once in a Release build like the one `make run` plays (faults only optimisation shows).
JOBS ?= $(shell nproc)
ARGS ?=
# The builds below compile each folder's sources in batches (a unity build: about a third less compiler time)
# on precompiled standard, fmt and JSON headers (a tenth less again); `make clang-build` compiles file by file
# without them, so a file that needs an include it does not name still fails there.
UNITY := -DTD_UNITY=ON -DTD_PCH=ON

.PHONY: run test bench bootstrap release-build test-build test-release-build package install clean clang-build fuzz

bootstrap:
	@bash tools/bootstrap.sh

release-build: bootstrap
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTD_TESTS=OFF $(UNITY) >/dev/null
	@cmake --build build/release -j $(JOBS)

# Line tables only (-g1): the sanitizers' reports keep their files and lines, and the build takes a fifth less.
test-build: bootstrap
	@cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTD_SANITIZE=ON -DTD_BENCH=OFF $(UNITY) >/dev/null
	@cmake --build build/test -j $(JOBS)

test-release-build: bootstrap
	@cmake -S . -B build/test-release -DCMAKE_BUILD_TYPE=Release -DTD_TESTS=ON -DTD_BENCH=OFF $(UNITY) >/dev/null
	@cmake --build build/test-release -j $(JOBS)

run: release-build
	@./build/release/tumbledash $(ARGS)

# Both suites run even when the first fails, so one run tells about both builds. The end-to-end tests that play
# real games against real servers (label "network": minutes of paced matches each) run once, under the
# sanitizers, where they also check the server's and the games' memory; the Release suite runs everything else.
test: test-build test-release-build
	@status=0; \
	echo "== tests under AddressSanitizer/UBSan (build/test)"; \
	(cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600) || status=1; \
	echo "== tests in the Release build (build/test-release), the network end-to-end tests aside"; \
	(cd build/test-release && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE network) || status=1; \
	exit $$status

bench: release-build
	@for b in build/release/bench_*; do echo "== $$b"; $$b; done

# The Debian packages of the game and the server, into build/release/packages (CPack, packaging/).
package: release-build
	@cd build/release && cpack -G DEB

# The release programs with their desktop entry, icons, manual pages, unit and settings:
# make install [PREFIX=/usr/local] [DESTDIR=DIR]
PREFIX ?= /usr/local
install: release-build
	@DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build

# The project built with clang (the tests included), and the fuzz harnesses run as libFuzzer programs: each for
# FUZZ_SECONDS (default 60), two at a time, from its seed corpus fuzz/corpus/NAME/; new inputs go to
# build/fuzz/corpus/NAME/, anything found to build/fuzz/findings/ (and the run fails).
FUZZ_SECONDS ?= 60
clang-build:
	@bash tools/bootstrap.sh clang
	@CC=clang CXX=clang++ cmake -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DTD_BENCH=OFF -DTD_UNITY=OFF >/dev/null
	@cmake --build build/clang -j $(JOBS)

fuzz:
	@bash tools/bootstrap.sh clang
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" \
		-DTD_FUZZ=ON -DTD_TESTS=OFF -DTD_BENCH=OFF >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target $$(ls fuzz/*_fuzz.cc | sed 's|fuzz/\(.*\)_fuzz.cc|fuzz_\1|')
	@bash fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)
