// One whole game, as the autoplay plays it, at 1080x1920 on the headless renderer. Per frame it
// measures the thread's CPU time in game logic (the whole frame with drawing off) and in render
// submission (collecting, sorting and batching every active camera's sprites into the vertex
// streams handed to SDL), and reports their median and 99th percentile; every 30th frame is also
// drawn in full on the software rasteriser, whose cost (a GPU's work on a phone) is reported apart.
// Then the longest frame, the start-up from nothing to the first menu frame on screen (median of
// five starts in this warm process), and the process's peak resident memory.
// Last, the cold start-up: the game itself launched five times in its real window on an X server of
// its own (Xvfb), each timed from before the process is spawned to its first presented frame
// (`nailstudio --time-first-frame`).
// Targets: start-up (warm and cold) under 400 ms; logic under 1 ms a frame at the 99th percentile;
// render batching under 1 ms a frame at the 99th percentile; the medians under the same 1 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/rows.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "scene/scene.h"
#include "tools/autoplayer/player.h"

using namespace eng;

extern char** environ;

namespace {

// What the whole game measured, for the verdict rows.
struct Figures {
  bool measured = false;
  double startup_ms = 0, logic_p50_us = 0, logic_p99_us = 0, submit_p50_us = 0, submit_p99_us = 0;
  size_t frames = 0;
} g_game;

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
    g_game = {true,
              startup_ms,
              state.counters["logic_p50_us"],
              logic_p99,
              state.counters["submit_p50_us"],
              state.counters["submit_p99_us"],
              player.logic.size()};
  }
}
BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond);

// ---- the cold start in the real window ----------------------------------------------------

// Reads from `fd` until `until` appears in what was read, the other end closes, or `seconds` pass.
std::string read_until(int fd, const char* until, double seconds) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (got.find(until) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Waits up to `seconds` for the child to end, then kills it; its exit status, or -1 if killed.
int reap(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An X server of our own on a display it picks itself (-displayfd), stopped when this goes.
class XServer {
 public:
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      reap(pid_, 5);
    }
  }
  // False, with the reason in `why`, when there is no Xvfb or it does not start.
  bool start(const char* size, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return why = "no pipe", false;
    const std::string fd = std::to_string(fds[1]), screen = std::string(size) + "x24";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* args[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", screen.c_str(), nullptr};
    const int err = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) {
      close(fds[0]);
      pid_ = -1;
      return why = "Xvfb is not installed (scripts/deps --tests)", false;
    }
    const std::string number = read_until(fds[0], "\n", 10);
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) return why = "Xvfb did not start", false;
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// One launch of the game in its real window, in milliseconds from just before the spawn: to main(),
// to the engine booted, to the scene loaded, and to the first presented frame (`total`).
struct Launch {
  double main_ms = 0, booted_ms = 0, loaded_ms = 0, total = 0;
};

// One launch, or none (with the reason in `why`).
std::optional<Launch> cold_start(const std::string& display, const std::string& data, std::string& why) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "XDG_DATA_HOME="})
      if (v.rfind(drop, 0) == 0) goto next;
    env.push_back(v);
  next:;
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=dummy");  // no sound device here; the game logs it and plays on
  env.push_back("XDG_DATA_HOME=" + data);  // the game's data folder, away from the user's
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return why = "no pipe", std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* args[] = {NAIL_GAME_BINARY, "--time-first-frame", nullptr};
  pid_t pid = -1;
  const double before = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const int err = posix_spawn(&pid, NAIL_GAME_BINARY, &actions, nullptr, const_cast<char**>(args), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (err != 0) {
    close(out[0]);
    return why = std::string("cannot start the game: ") + std::strerror(err), std::nullopt;
  }
  const std::string said = read_until(out[0], " us\n", 30);
  close(out[0]);
  const int status = reap(pid, 10);
  long long entered = 0, booted = 0, loaded = 0, at = 0;
  const size_t k = said.find("first frame presented at ");
  if (k == std::string::npos || std::sscanf(said.c_str() + k, "first frame presented at %lld us", &at) != 1)
    return why = "the game presented no frame (exit status " + std::to_string(status) + ")", std::nullopt;
  const size_t m = said.find("main at ");
  if (m != std::string::npos)
    std::sscanf(said.c_str() + m, "main at %lld us, booted at %lld us, scene loaded at %lld us", &entered, &booted, &loaded);
  const auto since = [before](long long t) { return t ? (static_cast<double>(t) - before) * 1e-3 : 0.0; };
  return Launch{since(entered), since(booted), since(loaded), since(at)};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bench::Rows rows;
  const char* warm = "start-up to the first menu frame, warm: 5 starts in one process, median";
  const char* cold = "start-up to the first menu frame, cold: 5 launches in a real window, median";
  if (g_game.measured) {
    std::printf("\nWhole game: %zu frames\n", g_game.frames);
    rows.add(warm, bench::format("%.1f ms", g_game.startup_ms), "< 400 ms", g_game.startup_ms < 400);
  } else {
    rows.unmeasured(warm, "the game did not play", "< 400 ms");
  }

  std::string why;
  XServer x;
  std::vector<Launch> launches;
  if (x.start("1080x1920", why)) {
    const std::string data = (std::filesystem::temp_directory_path() / "nail_bench_cold").string();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    for (int i = 0; i < 5; ++i)
      if (auto ms = cold_start(x.display(), data, why)) launches.push_back(*ms);
      else break;
    std::filesystem::remove_all(data);
  }
  if (launches.size() == 5) {
    std::printf("cold starts in the real window, ms from before the spawn to: main(), booted, scene loaded, first frame\n");
    std::vector<double> totals;
    for (const Launch& l : launches) {
      std::printf("  %7.1f %7.1f %7.1f %7.1f\n", l.main_ms, l.booted_ms, l.loaded_ms, l.total);
      totals.push_back(l.total);
    }
    const double median = percentile(totals, 0.5);
    rows.add(cold, bench::format("%.1f ms", median), "< 400 ms", median < 400);
  } else {
    rows.unmeasured(cold, why, "< 400 ms");
  }

  if (g_game.measured) {
    const std::pair<const char*, double> frames[] = {
        {"logic per frame over a whole game, median", g_game.logic_p50_us},
        {"logic per frame over a whole game, p99", g_game.logic_p99_us},
        {"render batch per frame over a whole game, median", g_game.submit_p50_us},
        {"render batch per frame over a whole game, p99", g_game.submit_p99_us}};
    for (const auto& [what, us] : frames) rows.add(what, bench::format("%.3f ms", us * 1e-3), "< 1 ms", us < 1000);
  } else {
    for (const char* what : {"logic per frame over a whole game", "render batch per frame over a whole game"})
      rows.unmeasured(what, "the game did not play", "< 1 ms");
  }
  return rows.status();
}
