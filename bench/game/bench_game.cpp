// One whole game, as the autoplay plays it, at 1080x1920 on the headless renderer. Per frame it
// measures the thread's CPU time in game logic (the whole frame with drawing off) and in render
// submission (collecting, sorting and batching every active camera's sprites into the vertex
// streams handed to SDL), and reports their median and 99th percentile; every 30th frame is also
// drawn in full on the software rasteriser, whose cost (a GPU's work on a phone) is reported apart.
// Then the longest frame, the start-up from nothing to the first menu frame on screen (median of
// five starts), and the
// process's peak resident memory. Each target figure also appears as a fraction of its target
// (logic p99 1 ms, start-up 400 ms, peak memory 200 MB): under 1 is met.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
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
  TimedPlayer(World& w, Renderer* r) : Player(w, r, "") {
    quiet = true;
    r->set_frame_hook_enabled(false);
  }
  void step(int n = 1) override {
    for (int i = 0; i < n; ++i) {
      renderer_->set_frame_hook_enabled(false);  // phase() turns it on to picture a frame
      const double w0 = wall_us(), t0 = thread_cpu_us();
      world_.run_frame(autoplay::kStep);
      const double t1 = thread_cpu_us();
      for (Camera* c : world_.find_components<Camera>())
        if (c->is_active_and_enabled()) renderer_->prepare(*c);
      const double t2 = thread_cpu_us(), w1 = wall_us();
      if (++frames_ % 30 == 0) {
        renderer_->render_frame();
        draw.push_back(thread_cpu_us() - t2);
      }
      logic.push_back(t1 - t0);
      submit.push_back(t2 - t1);
      longest_wall = std::max(longest_wall, w1 - w0);  // the sampled software draw apart
    }
  }
  std::vector<double> logic, submit, draw;
  double longest_wall = 0;

 private:
  int frames_ = 0;
};

// One start of the game, from nothing to its first menu frame on screen, timed in four parts.
struct Started {
  std::unique_ptr<Engine> game;
  double setup_ms = 0, scene_ms = 0, first_frame_ms = 0, first_draw_ms = 0;
  double total_ms() const { return setup_ms + scene_ms + first_frame_ms + first_draw_ms; }
};

Started start_game(const std::string& data) {
  Started g;
  const double start = wall_us();
  g.game = autoplay::start_headless(1080, 1920, data);
  if (!g.game) return g;
  World& world = *g.game->world;
  Renderer& renderer = *g.game->renderer;
  const double before_scene = wall_us();
  world.load_scene(build_scene);
  const double before_frame = wall_us();
  renderer.set_frame_hook_enabled(false);
  world.run_frame(autoplay::kStep);  // every controller starts
  const double before_draw = wall_us();
  renderer.render_frame();  // the first frame sends every texture it shows to the renderer
  const double end = wall_us();
  g.setup_ms = (before_scene - start) * 1e-3;
  g.scene_ms = (before_frame - before_scene) * 1e-3;
  g.first_frame_ms = (before_draw - before_frame) * 1e-3;
  g.first_draw_ms = (end - before_draw) * 1e-3;
  return g;
}

void BM_WholeGame(benchmark::State& state) {
  const std::string data = (std::filesystem::temp_directory_path() / "nail_bench_game").string();
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  log_set_echo(false);
  for (auto _ : state) {
    // One start and a whole game on it; then four more starts for the start-up median (the
    // machine is shared: the median of five says more than one run). Peak memory is read before
    // those, so it is the peak of one start and one game.
    constexpr int kStarts = 5;
    std::vector<double> totals;
    Started g = start_game(data);
    if (!g.game) {
      state.SkipWithError("no headless renderer");
      return;
    }
    totals.push_back(g.total_ms());
    state.counters["startup_setup_ms"] = g.setup_ms;  // the parts of the first start
    state.counters["startup_scene_ms"] = g.scene_ms;
    state.counters["startup_first_frame_ms"] = g.first_frame_ms;
    state.counters["startup_first_draw_ms"] = g.first_draw_ms;

    TimedPlayer player(*g.game->world, g.game->renderer.get());
    if (!autoplay::play_game(player)) {
      state.SkipWithError("the autoplay stopped short");
      return;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;

    for (int i = 1; i < kStarts; ++i) {
      g = Started{};  // the store of the last start closes with it
      g = start_game(data);
      totals.push_back(g.total_ms());
    }
    const double startup_ms = percentile(totals, 0.5);
    const double logic_p99 = percentile(player.logic, 0.99);
    state.counters["frames"] = static_cast<double>(player.logic.size());
    state.counters["logic_p50_us"] = percentile(player.logic, 0.5);
    state.counters["logic_p99_us"] = logic_p99;
    state.counters["submit_p50_us"] = percentile(player.submit, 0.5);
    state.counters["submit_p99_us"] = percentile(player.submit, 0.99);
    state.counters["sw_draw_p50_ms"] = percentile(player.draw, 0.5) * 1e-3;
    state.counters["longest_frame_ms"] = player.longest_wall * 1e-3;
    state.counters["startup_ms"] = startup_ms;
    state.counters["startup_min_ms"] = percentile(totals, 0);
    state.counters["peak_MB"] = peak_mb;
    state.counters["logic_p99_of_target"] = logic_p99 / 1000.0;
    state.counters["startup_of_target"] = startup_ms / 400.0;
    state.counters["peak_of_target"] = peak_mb / 200.0;
  }
}
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
