# Quillon build entry points. `make run` and `make test` need nothing but g++, CMake and GoogleTest.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# NATIVE=1 builds the release engine for this machine's processor only.
NATIVE ?= 0

ifeq ($(NATIVE),1)
RELEASE_DIR  := build/release-native
else
RELEASE_DIR  := build/release
endif
# make install puts the engine in $(PREFIX)/bin and the shipped book in $(PREFIX)/share/quillon
# (DESTDIR is honoured for packaging).
PREFIX       ?= /usr/local
TEST_DIR     := build/test
SANITIZE_DIR := build/sanitize
SPEED_FLAGS  := -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUILLON_LTO=ON -DQUILLON_FIXED_ADDRESS=ON \
                -DQUILLON_NATIVE=$(NATIVE)
PGO_STAMP    := $(RELEASE_DIR)/pgo-built
# The npm packages of the tests, in one shared tests/node/package.json; installed when missing
# or older than the package list.
NODE_DIR     := tests/node
NODE_STAMP   := $(NODE_DIR)/node_modules/.package-lock.json
PGO_SOURCES  := $(shell find src -type f) CMakeLists.txt Makefile

.PHONY: run release pgo install test sanitize perft bench clean

release: $(PGO_STAMP)

# The release build is profile-guided: an instrumented engine runs the bench (in a scratch folder,
# since the engine writes to its working directory), then the engine is rebuilt from that profile.
# Both stages build in the same folder, since the profile files are named after the object files.
# It is redone whenever a source changes; a failed or silent profile run fails the build.
$(PGO_STAMP): $(PGO_SOURCES)
	rm -rf $(PGO_STAMP) $(RELEASE_DIR)/pgo-profile $(RELEASE_DIR)/train
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) -DQUILLON_PGO=generate >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quillon --clean-first
	mkdir -p $(RELEASE_DIR)/train
	cd $(RELEASE_DIR)/train && ../quillon bench </dev/null >bench.out
	@grep -q '^Bench: ' $(RELEASE_DIR)/train/bench.out || { echo "profile run gave no bench line" >&2; exit 1; }
	@find $(RELEASE_DIR)/pgo-profile -name '*.gcda' | grep -q . || { echo "profile run wrote no profile" >&2; exit 1; }
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) -DQUILLON_PGO=use >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quillon --clean-first
	$(RELEASE_DIR)/quillon bench | tail -1
	touch $(PGO_STAMP)

# The former name of the profile-guided build.
pgo: release

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# Builds the release engine and starts it in run/, the working folder where it keeps its files.
run: release
	mkdir -p run
	@if [ ! -f run/quillon.txt ] && [ -f data/quillon.txt ]; then cp data/quillon.txt run/quillon.txt; fi
	cd run && ../$(RELEASE_DIR)/quillon

# The layer check comes first: it takes a second and names any include pointing up the layers.
$(NODE_STAMP): $(NODE_DIR)/package.json $(wildcard $(NODE_DIR)/package-lock.json)
	npm --prefix $(NODE_DIR) install --no-audit --no-fund
	touch $@

test: $(NODE_STAMP)
	bash .ci/layers
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

sanitize: $(NODE_STAMP)
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Perft of every position of bench/perft.epd with the release build; PERFT_ARGS may add
# --stockfish PATH to time that engine's "go perft" on the same positions in the same run.
perft: release
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) -DQUILLON_PGO=use >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target perft
	$(RELEASE_DIR)/bench/perft $(PERFT_ARGS)

# Benchmarks of the release build: the search's bench signature and speed, evaluate's cost per
# call and the pawn table's hit rate.
bench: release
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) -DQUILLON_PGO=use >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	$(RELEASE_DIR)/quillon bench | tail -1
	@if [ -x $(RELEASE_DIR)/bench/eval_gbench ]; then $(RELEASE_DIR)/bench/eval_gbench; fi
	$(RELEASE_DIR)/bench/eval_pawn_hits
	tools/startup_memory.sh $(RELEASE_DIR)/quillon

clean:
	rm -rf build
