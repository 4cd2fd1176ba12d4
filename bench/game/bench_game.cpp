// One whole game, as the autoplay plays it, at 1080x1920 on the headless renderer. Per frame it
// measures the thread's CPU time in game logic (the whole frame with drawing off) and in render
// submission (collecting, sorting and batching every active camera's sprites into the vertex
// streams handed to SDL), and reports their median and 99th percentile; every 30th frame is also
// drawn in full on the software rasteriser, whose cost (a GPU's work on a phone) is reported apart.
// Then the longest frame, the start-up from nothing to the first menu frame on screen, and the
// process's peak resident memory. Each target figure also appears as a fraction of its target
// (logic p99 1 ms, start-up 400 ms, peak memory 200 MB): under 1 is met.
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
#include "engine/render/camera.h"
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
  TimedPlayer(World& w, Renderer* r) : Player(w, r, "") {
    quiet = true;
    r->set_frame_hook_enabled(false);
  }
  void step(int n = 1) override {
    for (int i = 0; i < n; ++i) {
      renderer_->set_frame_hook_enabled(false);  // phase() turns it on to picture a frame
      const double w0 = wall_us(), t0 = thread_cpu_us();
      double w1 = 0;
      world_.run_frame(autoplay::kStep);
      const double t1 = thread_cpu_us();
      std::vector<Camera*> cams;
      for (Camera* c : world_.find_components<Camera>())
        if (c->is_active_and_enabled()) cams.push_back(c);
      for (Camera* c : cams) renderer_->prepare(*c);
      const double t2 = thread_cpu_us();
      w1 = wall_us();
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
    auto renderer = window ? Renderer::create(*window, {}, &world) : nullptr;
    if (!renderer) {
      state.SkipWithError("no headless renderer");
      return;
    }
    Input::install(world);
    Audio::attach(world);
    const double before_scene = wall_us();
    world.load_scene(build_scene);
    const double before_frame = wall_us();
    renderer->set_frame_hook_enabled(false);
    world.run_frame(autoplay::kStep);  // every controller starts
    const double before_draw = wall_us();
    renderer->render_frame();  // the first frame sends every texture it shows to the renderer
    const double end = wall_us();
    const double startup_ms = (end - start) * 1e-3;
    state.counters["startup_setup_ms"] = (before_scene - start) * 1e-3;
    state.counters["startup_scene_ms"] = (before_frame - before_scene) * 1e-3;
    state.counters["startup_first_frame_ms"] = (before_draw - before_frame) * 1e-3;
    state.counters["startup_first_draw_ms"] = (end - before_draw) * 1e-3;

    TimedPlayer player(world, renderer.get());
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
    state.counters["submit_p50_us"] = percentile(player.submit, 0.5);
    state.counters["submit_p99_us"] = percentile(player.submit, 0.99);
    state.counters["sw_draw_p50_ms"] = percentile(player.draw, 0.5) * 1e-3;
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
