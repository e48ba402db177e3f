# The two ways in: `make run` plays the game, `make test` passes every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: setup run build test bench fuzz format clean package server difficulty load load-faults

setup:
	bash scripts/setup

build: setup
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCUSHION_TESTS=OFF
	cmake --build build/release -j $(JOBS)
	ln -sf build/release/compile_commands.json compile_commands.json

run: build
	./build/release/cushion $(ARGS)

test: setup
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUSHION_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	ln -sf build/test/compile_commands.json compile_commands.json
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The desktop package: build/package/cushion_<version>_<arch>.deb.
package: setup
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCUSHION_TESTS=OFF
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack

# The online server in the foreground: ejabberd and the referee on loopback, from a private
# folder under build/server/run (see server/run.sh for its settings); Ctrl-C stops both.
server: setup
	cmake -S . -B build/server -DCMAKE_BUILD_TYPE=Release -DCUSHION_TESTS=OFF
	cmake --build build/server -j $(JOBS) --target cushion_referee
	bash server/run.sh

# Load on one server, not in CI nor in make test (server/load/run.sh): CLIENTS headless players,
# paired by the referee, play SECONDS against a private ejabberd and referee on loopback, and
# the figures are printed (shots lost, round trips, results and coins, server CPU and memory).
# load-faults does the same across a wire that delays 100 ms and loses 2 % each way (as root).
# (load-faults comes first: a line that starts with "load " is GNU make's load directive.)
CLIENTS ?= 200
SECONDS ?= 300
load-faults load: setup
	cmake -S . -B build/load -DCMAKE_BUILD_TYPE=Release -DCUSHION_TESTS=OFF
	cmake --build build/load -j $(JOBS) --target cushion_load cushion_referee
	LOAD_CLIENTS=$(CLIENTS) LOAD_SECONDS=$(SECONDS) bash server/load/run.sh \
		$(if $(filter load-faults,$@),--faults)

# How hard every level is: GAMES casual games per level and OTHER_GAMES beginner and expert
# ones, headless on JOBS cores, seeded; writes build/difficulty/difficulty.{csv,png}.
GAMES ?= 200
OTHER_GAMES ?= 40
difficulty: build
	python3 scripts/difficulty.py --binary build/release/cushion --games $(GAMES) \
		--other-games $(OTHER_GAMES) --jobs $(JOBS) --out build/difficulty

bench: setup
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCUSHION_TESTS=OFF -DCUSHION_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	./build/bench/cushion_bench
	bench/windowed.sh build/bench/cushion

# Fuzzes the text table reader with clang's libFuzzer for FUZZ_SECONDS (CI does not run it).
FUZZ_SECONDS ?= 300
fuzz:
	mkdir -p build/fuzz/corpus
	clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
		-Isrc fuzz/table_text_fuzz.cpp src/localization/tableText.cpp -o build/fuzz/table_text_fuzz
	./build/fuzz/table_text_fuzz -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/table_text.dict \
		build/fuzz/corpus resources/Localization

format:
	find src tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build compile_commands.json
