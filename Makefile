# The two commands of the README: `make run` plays, `make test` builds and passes every test, once under the
# sanitizers and once in a Release build like the one `make run` plays (faults only optimisation shows).
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test bench bootstrap release-build test-build test-release-build package install clean

bootstrap:
	@bash tools/bootstrap.sh

release-build: bootstrap
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTD_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

test-build: bootstrap
	@cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DTD_SANITIZE=ON -DTD_BENCH=OFF >/dev/null
	@cmake --build build/test -j $(JOBS)

test-release-build: bootstrap
	@cmake -S . -B build/test-release -DCMAKE_BUILD_TYPE=Release -DTD_TESTS=ON -DTD_BENCH=OFF >/dev/null
	@cmake --build build/test-release -j $(JOBS)

run: release-build
	@./build/release/tumbledash $(ARGS)

# Both suites run even when the first fails, so one run tells about both builds.
test: test-build test-release-build
	@status=0; \
	echo "== tests under AddressSanitizer/UBSan (build/test)"; \
	(cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600) || status=1; \
	echo "== tests in the Release build (build/test-release)"; \
	(cd build/test-release && ctest --output-on-failure -j $(JOBS) --timeout 600) || status=1; \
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
