// Per-frame cost of the world loop: objects with an update, and running frame tasks.
// Target: 2,000 objects and 500 tasks under 0.5 ms a frame on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <utility>

#include "bench/rows.h"
#include "engine/core/engine.h"

using namespace eng;

namespace {
// Google Benchmark may call BM_Frame several times per case while it settles on an iteration
// count; each call overwrites its entry, so main reads the last run.
std::map<std::pair<int, int>, double> g_us;  // (objects, tasks) -> microseconds per frame

struct Spinner : Component {
  float angle = 0;
  void update() override {
    angle += World::current()->time().delta;
    transform().local_rotation = Quat::about_z(angle);
  }
};
struct Ticker : Component {
  int ticks = 0;
  // Never finishes: each resume adds one tick and suspends again, so the number of live tasks
  // stays constant over the measured frames.
  Task tick() {
    for (;;) {
      ++ticks;
      co_await next_frame();
    }
  }
};

void build(World& w, int objects, int tasks) {
  GameObject* root = w.create("root");
  for (int i = 0; i < objects; ++i) {
    // With 2,000 objects, 200 (i = 0, 10, 20...) hang under root and the other 1,800 get no
    // parent.
    GameObject* go = w.create("o", i % 10 == 0 ? root : nullptr);
    go->add<Spinner>();
  }
  for (int i = 0; i < tasks; ++i) {
    auto* t = w.create("t")->add<Ticker>();
    t->start_task("tick", t->tick());
  }
  // Runs before BM_Frame reads its clock, which keeps first-frame work out of the average.
  w.run_frame(1 / 60.f);  // starts run once
}

void BM_Frame(benchmark::State& state) {
  World w;
  const int objects = static_cast<int>(state.range(0)), tasks = static_cast<int>(state.range(1));
  build(w, objects, tasks);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) w.run_frame(1 / 60.f);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = ns * 1e-3;
  g_us[{objects, tasks}] = ns * 1e-3;
  // The whole frame's time is divided here, so in the mixed case each counter also carries the
  // other kind's cost. The checks avoid dividing by zero in the single-kind cases.
  if (objects) state.counters["ns_per_object"] = ns / objects;
  if (tasks) state.counters["ns_per_task"] = ns / tasks;
}
}  // namespace

BENCHMARK(BM_Frame)->Args({2000, 500})->Args({2000, 0})->Args({0, 500})->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::Rows rows;
  const char* what = "world frame, 2,000 objects with an update and 500 tasks";
  // A benchmark filter can skip the mixed case, leaving no entry. Values are microseconds: 420
  // prints as 0.420 ms and passes the 500 limit.
  if (auto it = g_us.find({2000, 500}); it != g_us.end())
    rows.add(what, bench::format("%.3f ms", it->second * 1e-3), "< 0.5 ms", it->second < 500);
  else
    rows.unmeasured(what, "filtered out", "< 0.5 ms");
  return rows.status();
}
