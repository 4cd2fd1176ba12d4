# Quick start: `make play` and `make test`. Both install missing packages first.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

PLAIN_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
ASAN_FLAGS  := -DCMAKE_BUILD_TYPE=Debug -DNAIL_SANITIZE=ON $(CMAKE_FLAGS)

.PHONY: deps test-deps play test asan soak bench clean

deps:
	@scripts/deps

test-deps:
	@scripts/deps --tests

# $(call configure,DIR,FLAGS): configures DIR with FLAGS, and again from scratch whenever FLAGS
# differ from the ones it was last configured with (kept in DIR/cmake-flags). A tree configured
# by hand keeps its own settings and gets FLAGS on top.
define configure
	@want='$(strip $(2))'; \
	if [ ! -f $(1)/build.ninja ]; then \
	  cmake -S . -B $(1) -G Ninja $$want || exit 1; \
	elif [ ! -f $(1)/cmake-flags ]; then \
	  cmake -S . -B $(1) $$want >/dev/null || exit 1; \
	elif [ "$$(cat $(1)/cmake-flags)" != "$$want" ]; then \
	  echo "CMAKE_FLAGS changed: configuring $(1) afresh"; \
	  cmake --fresh -S . -B $(1) -G Ninja $$want || exit 1; \
	fi; \
	printf '%s' "$$want" > $(1)/cmake-flags
endef

# The game and its resources only, started in a window: that needs a desktop session.
play:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make play needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; \
	  echo "(Headless, \`make test\` runs the tests and build/tools/autoplay plays whole games.)" >&2; \
	  exit 1; \
	fi
	@scripts/deps
	$(call configure,$(BUILD),$(PLAIN_FLAGS))
	cmake --build $(BUILD) -j $(JOBS) --target nailstudio
	$(BUILD)/app/nailstudio

# A tree first configured before the test packages were there is configured again to find them.
test: test-deps
	$(call configure,$(BUILD),$(PLAIN_FLAGS))
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] || cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
asan: test-deps
	$(call configure,build-asan,$(ASAN_FLAGS))
	@[ -f build-asan/tests/CTestTestfile.cmake ] || cmake -S . -B build-asan >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure --no-tests=error -j $(JOBS) -LE nosan

# Every benchmark in turn, then one table of all their verdict rows (scripts/bench-table): fails
# when any target is missed, any expected figure is not measured, or any benchmark fails.
bench: test-deps
	$(call configure,$(BUILD),$(PLAIN_FLAGS))
	cmake --build $(BUILD) -j $(JOBS)
	@log=$(BUILD)/bench.log; : > $$log; \
	for b in $(BUILD)/bench/bench_*; do \
	  { echo "== $$b"; $$b 2>&1; echo "== exit $$? $$b"; } | tee -a $$log; \
	done; \
	scripts/bench-table $$log

clean:
	rm -rf $(BUILD) build-asan

# The long forms: the soak's hundred games in the plain build (where resident memory is checked)
# and under the sanitizers, and the monkey's 200,000 frames under the sanitizers (`make test` and
# `make asan` run shorter ones); about an hour on a busy machine.
soak: test-deps
	$(call configure,$(BUILD),$(PLAIN_FLAGS))
	cmake --build $(BUILD) -j $(JOBS) --target test_soak
	$(call configure,build-asan,$(ASAN_FLAGS))
	cmake --build build-asan -j $(JOBS) --target test_soak test_monkey
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $(BUILD)/tests/e2e/test_soak --games 100
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build-asan/tests/e2e/test_soak --games 100
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy NAIL_MONKEY_FRAMES=200000 build-asan/tests/e2e/test_monkey
