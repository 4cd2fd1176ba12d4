// One whole game, as the autoplay plays it, at 1080x1920 on the headless renderer, every frame
// drawn. Per frame it measures the thread's CPU time spent in game logic (the whole frame but the
// render phase) and in the render phase (batch building, software rasterising, present), and
// reports their median and 99th percentile, the longest frame, the start-up from nothing to the
// first menu frame on screen, and the process's peak resident memory. Each figure also appears as
// a fraction of its target (logic p99 1 ms, start-up 400 ms, peak memory 200 MB): under 1 is met.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "build_settings.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "scene/scene.h"
#include "tools/autoplayer/player.h"

using namespace eng;

namespace {

double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

double wall_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// The autoplay player with every frame timed.
class TimedPlayer : public autoplay::Player {
 public:
  TimedPlayer(World& w, Renderer* r, const double* render_us) : Player(w, r, ""), render_us_(render_us) {
    quiet = true;
    skip_frames_between_phases = false;
    if (r) r->set_frame_hook_enabled(true);
  }
  void step(int n = 1) override {
    for (int i = 0; i < n; ++i) {
      const double render_before = *render_us_;
      const double t0 = thread_cpu_us(), w0 = wall_us();
      world_.run_frame(autoplay::kStep);
      const double total = thread_cpu_us() - t0, render = *render_us_ - render_before;
      logic.push_back(total - render);
      render_phase.push_back(render);
      longest_wall = std::max(longest_wall, wall_us() - w0);
    }
  }
  std::vector<double> logic, render_phase;
  double longest_wall = 0;

 private:
  const double* render_us_;
};

void BM_WholeGame(benchmark::State& state) {
  const std::string data = (std::filesystem::temp_directory_path() / "nail_bench_game").string();
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  log_set_echo(false);
  for (auto _ : state) {
    // Start-up: what the game does before its first frame, the first frame included.
    const double start = wall_us();
    DataDir::set(data);
    KeyValueStore::open(data);
    Resources::set_root(settings::kResourceDir);
    Audio::set_resource_root(settings::kResourceDir);
    Window::Def wd;
    wd.width = 1080;
    wd.height = 1920;
    wd.headless = true;
    auto window = Window::create(wd);
    World world;
    world.time().maximum_delta = 1;
    // The render phase is timed by hooks on either side of the renderer's own (hooks of one phase
    // run in the order they were added).
    double render_us = 0, render_start = 0;
    world.add_hook(Phase::Render, [&] { render_start = thread_cpu_us(); });
    auto renderer = window ? Renderer::create(*window, {}, &world) : nullptr;
    world.add_hook(Phase::Render, [&] { render_us += thread_cpu_us() - render_start; });
    if (!renderer) {
      state.SkipWithError("no headless renderer");
      return;
    }
    Input::install(world);
    Audio::attach(world);
    world.load_scene(build_scene);
    world.run_frame(autoplay::kStep);
    const double startup_ms = (wall_us() - start) * 1e-3;

    TimedPlayer player(world, renderer.get(), &render_us);
    if (!autoplay::play_game(player)) {
      state.SkipWithError("the autoplay stopped short");
      return;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    const double logic_p99 = percentile(player.logic, 0.99);
    state.counters["frames"] = static_cast<double>(player.logic.size());
    state.counters["logic_p50_us"] = percentile(player.logic, 0.5);
    state.counters["logic_p99_us"] = logic_p99;
    state.counters["render_p50_us"] = percentile(player.render_phase, 0.5);
    state.counters["render_p99_us"] = percentile(player.render_phase, 0.99);
    state.counters["longest_frame_ms"] = player.longest_wall * 1e-3;
    state.counters["startup_ms"] = startup_ms;
    state.counters["peak_MB"] = peak_mb;
    state.counters["logic_p99_of_target"] = logic_p99 / 1000.0;
    state.counters["startup_of_target"] = startup_ms / 400.0;
    state.counters["peak_of_target"] = peak_mb / 200.0;
    KeyValueStore::close();
  }
}
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
