# The two commands of the README: `make run` plays, `make test` builds and passes every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test bench bootstrap release-build test-build clean

bootstrap:
	@bash tools/bootstrap.sh

release-build: bootstrap
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTD_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

test-build: bootstrap
	@cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DTD_SANITIZE=ON -DTD_BENCH=OFF >/dev/null
	@cmake --build build/test -j $(JOBS)

run: release-build
	@./build/release/tumbledash $(ARGS)

test: test-build
	@cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: release-build
	@for b in build/release/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
