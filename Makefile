# Quillon build entry points. `make run` and `make test` need nothing but g++, CMake and GoogleTest.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# NATIVE=1 builds the release and pgo engines for this machine's processor only.
NATIVE ?= 0

ifeq ($(NATIVE),1)
RELEASE_DIR  := build/release-native
PGO_DIR      := build/pgo-native
else
RELEASE_DIR  := build/release
PGO_DIR      := build/pgo
endif
TEST_DIR     := build/test
SANITIZE_DIR := build/sanitize
SPEED_FLAGS  := -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUILLON_LTO=ON -DQUILLON_NATIVE=$(NATIVE)

.PHONY: run release pgo test sanitize perft bench clean

release:
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quillon

# Profile-guided build: an instrumented engine runs the bench (in a scratch folder, since the
# engine writes to its working directory), then the engine is rebuilt from that profile.
pgo:
	rm -rf $(PGO_DIR)/pgo-profile $(PGO_DIR)/train
	cmake -S . -B $(PGO_DIR) $(SPEED_FLAGS) -DQUILLON_PGO=generate >/dev/null
	cmake --build $(PGO_DIR) -j $(JOBS) --target quillon --clean-first
	mkdir -p $(PGO_DIR)/train
	cd $(PGO_DIR)/train && ../quillon bench </dev/null >/dev/null
	cmake -S . -B $(PGO_DIR) $(SPEED_FLAGS) -DQUILLON_PGO=use >/dev/null
	cmake --build $(PGO_DIR) -j $(JOBS) --target quillon --clean-first
	$(PGO_DIR)/quillon bench | tail -1

# Builds the release engine and starts it in run/, the working folder where it keeps its files.
run: release
	mkdir -p run
	@if [ ! -f run/quillon.txt ] && [ -f data/quillon.txt ]; then cp data/quillon.txt run/quillon.txt; fi
	cd run && ../$(RELEASE_DIR)/quillon

test:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Perft of every position of bench/perft.epd with the release build; PERFT_ARGS may add
# --stockfish PATH to time that engine's "go perft" on the same positions in the same run.
perft:
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target perft
	$(RELEASE_DIR)/bench/perft $(PERFT_ARGS)

# Benchmarks of the release build: the search's bench signature and speed, evaluate's cost per
# call and the pawn table's hit rate.
bench:
	cmake -S . -B $(RELEASE_DIR) $(SPEED_FLAGS) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	$(RELEASE_DIR)/quillon bench | tail -1
	@if [ -x $(RELEASE_DIR)/bench/eval_gbench ]; then $(RELEASE_DIR)/bench/eval_gbench; fi
	$(RELEASE_DIR)/bench/eval_pawn_hits
	tools/startup_memory.sh $(RELEASE_DIR)/quillon

clean:
	rm -rf build
