# Top-level entry points. See README.md.
JOBS       ?= $(shell nproc)
BUILD      ?= build
TEST_BUILD ?= build-test
RELEASE_TEST_BUILD ?= build-rel
BENCH_BUILD?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
ARGS       ?=

.PHONY: all deps run build test test-build test-sanitize test-release-build test-release screenshots bench bench-peers fuzz format format-fix clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBLE_TESTS=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

run: build
	cd $(BUILD) && ./ambleroot

$(TEST_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DAMBLE_SANITIZE=ON -DAMBLE_TESTS=ON

test-build: deps $(TEST_BUILD)/CMakeCache.txt
	cmake --build $(TEST_BUILD) -j$(JOBS)

# The whole suite twice: under the sanitizers (every object its own heap
# block) and in a release build, where objects come from the pool.
# ARGS passes options to ctest, e.g. make test ARGS="-L core"
test: test-sanitize test-release

test-sanitize: test-build
	bash scripts/run-tests $(TEST_BUILD) $(ARGS)

# The game's optimisation without debug information: the sanitizer pass
# gives the stack traces, and leaving debug information out cuts 12-33% of
# a file's compile time (the most from test files) and the debug sections
# every test program links.
$(RELEASE_TEST_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE_TEST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMBLE_TESTS=ON \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"

test-release-build: deps $(RELEASE_TEST_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_TEST_BUILD) -j$(JOBS)

test-release: test-release-build
	bash scripts/run-tests $(RELEASE_TEST_BUILD) $(ARGS)

# The game's screens and a contact sheet of every sprite sheet, as PNG files
# in $(RELEASE_TEST_BUILD)/screenshots (headless, on Xvfb).
screenshots: deps $(RELEASE_TEST_BUILD)/CMakeCache.txt
	cmake -S . -B $(RELEASE_TEST_BUILD) >/dev/null
	cmake --build $(RELEASE_TEST_BUILD) -j$(JOBS) --target game_Ambleroot_Screenshots resgen
	bash scripts/take-screenshots $(RELEASE_TEST_BUILD)

$(BENCH_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DAMBLE_TESTS=OFF -DAMBLE_BENCH=ON

bench: deps $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	bash scripts/run-bench $(BENCH_BUILD) $(ARGS)

# libFuzzer targets (clang, a build of their own), each run FUZZ_SECONDS.
fuzz: deps
	bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# The benchmarks beside their peers in rounds: sprites beside LÖVE and the
# one-draw-call floor (installs love), the GUI beside Dear ImGui, physics
# beside Box2D. ARGS picks groups, e.g. make bench-peers ARGS="gui physics".
bench-peers: deps $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j$(JOBS) --target bench_render_queue peer_floor bench_gui_form bench_physics
	bash bench/peers/run-peers $(BENCH_BUILD) $(ARGS)

# The source layout (.clang-format, clang-format 14): format lists the files
# that differ and fails; format-fix rewrites them.
format: deps
	bash scripts/format --check

format-fix: deps
	bash scripts/format --fix

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(RELEASE_TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
