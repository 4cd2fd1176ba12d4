// The engine's boot: every service set from its definition, a second boot replacing the first,
// the window's events reaching input and the application state, and the shared frame rounding.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/boot/boot.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/services.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"

namespace {

namespace fs = std::filesystem;

// Empties and recreates a directory of a fixed name, so leftovers of an aborted run cannot reach a
// test, and removes it on destruction. Tests declare it before the engine they boot: locals are
// destroyed in reverse order, so the engine lets go of its files before the directory is deleted.
struct TempDir {
  fs::path path;
  explicit TempDir(const char* name) : path(fs::temp_directory_path() / name) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(Boot, FramesInRoundsToTheNearestFrame) {
  // The expected counts are seconds times 60, rounded: 0.024 s is 1.44 frames and gives 1. A
  // negative time gives 0, not a negative count.
  const struct {
    float seconds;
    int frames;
  } cases[] = {{1.1f, 66}, {3, 180}, {8, 480}, {1 / 60.f, 1}, {0.5f, 30}, {0.024f, 1}, {0, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(eng::frames_in(c.seconds), c.frames) << c.seconds << " s";
}

TEST(Boot, SetsEveryServiceFromItsDefinition) {
  TempDir data("nail-boot-data");
  eng::BootDef def;
  def.display = eng::BootDef::Display::None;
  def.width = 800;
  def.height = 600;
  def.data_dir = data.path.string();
  // Boot has to succeed with a resource directory that does not exist; below, only the stored root
  // is compared.
  def.resource_dir = "/nonexistent/res";
  def.sound = eng::BootDef::Sound::Test;
  // Above the 2 s frame run below, so that frame's delta is not cut short.
  def.maximum_delta = 10;
  auto e = eng::boot(def);
  ASSERT_TRUE(e->ok()) << e->error;
  EXPECT_FALSE(e->window);
  EXPECT_FALSE(e->renderer);
  ASSERT_TRUE(e->world);
  EXPECT_EQ(eng::Screen::width(), 800);
  EXPECT_EQ(eng::Screen::height(), 600);
  EXPECT_EQ(eng::DataDir::path(), data.path.string());
  ASSERT_TRUE(eng::KeyValueStore::is_open());
  EXPECT_EQ(fs::path(eng::KeyValueStore::path()).parent_path(), data.path);
  EXPECT_EQ(eng::Resources::root(), "/nonexistent/res");
  EXPECT_EQ(eng::Audio::resource_root(), "/nonexistent/res");
  ASSERT_NE(eng::Audio::test_backend(), nullptr);
  EXPECT_FLOAT_EQ(e->world->time().maximum_delta, 10);

  // Input and audio run on this world's frames: a press is seen, a long frame counts whole.
  eng::Input::inject_press({10, 10});
  e->world->run_frame(2);
  EXPECT_EQ(eng::Input::touch_count(), 1);
  EXPECT_FLOAT_EQ(e->world->time().delta, 2);

  // Destroys the engine while its data directory still exists, so the closing of the store can be
  // observed.
  e.reset();
  EXPECT_FALSE(eng::KeyValueStore::is_open()) << "the store closes with the engine";
}

TEST(Boot, ASecondBootReplacesTheFirstsStoreAndTestAudio) {
  TempDir first_dir("nail-boot-first"), second_dir("nail-boot-second");
  eng::BootDef def;
  def.display = eng::BootDef::Display::None;
  def.sound = eng::BootDef::Sound::Test;
  def.data_dir = first_dir.path.string();
  auto first = eng::boot(def);
  // A marker in the first store: if the second boot kept that store open, the key would still be
  // found.
  ASSERT_TRUE(eng::KeyValueStore::set("left", "behind"));
  // Kept only to compare addresses after the second boot, never dereferenced.
  eng::TestAudioBackend* first_audio = eng::Audio::test_backend();
  eng::Audio::set_paused(true);

  def.data_dir = second_dir.path.string();
  // The first engine is still alive here, so the second boot has to take over the shared services
  // itself. At the end of the test the second engine is destroyed before the first.
  auto second = eng::boot(def);
  EXPECT_EQ(fs::path(eng::KeyValueStore::path()).parent_path(), second_dir.path);
  EXPECT_FALSE(eng::KeyValueStore::has("left"));
  EXPECT_NE(eng::Audio::test_backend(), first_audio) << "a fresh test backend";
  EXPECT_FALSE(eng::Audio::paused());
}

TEST(Boot, AHeadlessWindowDrawsAndPassesItsEventsOn) {
  TempDir data("nail-boot-window");
  for (bool with_renderer : {true, false}) {
    eng::BootDef def;
    def.display = eng::BootDef::Display::Headless;
    def.width = 270;
    def.height = 480;
    def.renderer = with_renderer;
    def.data_dir = data.path.string();
    def.sound = eng::BootDef::Sound::Test;
    auto e = eng::boot(def);
    ASSERT_TRUE(e->ok()) << e->error;
    ASSERT_TRUE(e->window);
    EXPECT_EQ(static_cast<bool>(e->renderer), with_renderer);
    // Compared with the window's pixel size, not the requested 270 by 480, because a window's
    // drawable size can differ from what was asked for.
    EXPECT_EQ(eng::Screen::width(), e->window->pixel_width());
    EXPECT_EQ(eng::Screen::height(), e->window->pixel_height());
    if (!e->window->sdl_window()) continue;  // the plain-surface fallback has no event queue

    // A mouse press through the window reaches input on the next frame.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 20;
    press.button.y = 20;
    press.button.windowID = SDL_GetWindowID(e->window->sdl_window());
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    // The order matters: pump takes the event from SDL's queue, and the following frame makes it
    // visible as a touch.
    e->window->pump();
    e->world->run_frame(eng::kFixedStep);
    EXPECT_EQ(eng::Input::touch_count(), 1) << "renderer " << with_renderer;

    // Going to the background pauses the application and silences audio; coming back undoes it.
    for (const bool away : {true, false}) {
      SDL_Event ev{};
      ev.type = away ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
      ASSERT_EQ(SDL_PushEvent(&ev), 1);
      e->window->pump();
      EXPECT_EQ(platform::app_paused(), away);
      EXPECT_EQ(eng::Audio::suspended(), away);
    }
    // The press was never released, and the application state is not held by this engine object.
    // Both are cleared so that the pass without a renderer starts clean.
    eng::Input::inject_cancel();
    platform::reset_app_state_for_tests();
  }
}

// The frame-time figures from known presentation moments.
TEST(FrameStats, FpsPercentilesAndWorstFromTheIntervals) {
  using ms = std::chrono::milliseconds;
  // fps is intervals over total time: the two hitches give 100 intervals in 98 * 16 + 140 = 1708
  // ms, about 58.5. A percentile may lie 0.1 ms above its interval, as 16.1 for 16, but equals the
  // worst in the steady case. The worst itself is not capped, hence 2000 beside percentiles of
  // 1000.
  const struct {
    const char* what;
    std::vector<int> intervals_ms;
    double fps, median, p99, worst;
  } cases[] = {
      {"steady 20 ms", std::vector<int>(50, 20), 50, 20, 20, 20},
      // 98 of 16 ms, one of 40 and one of 100: the p99 is the 40 ms one.
      {"two hitches", [] { std::vector<int> v(98, 16); v.push_back(40); v.push_back(100); return v; }(),
       100 * 1000.0 / (98 * 16 + 140), 16.1, 40.1, 100},
      {"one interval of 2 s counts as a second in the histogram", {2000}, 0.5, 1000, 1000, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::FrameStats s;
    auto t = eng::FrameStats::Clock::time_point{} + std::chrono::hours(1);
    // The first frame only sets the starting point, so n intervals take n + 1 frames.
    s.frame(t);
    for (const int i : c.intervals_ms) s.frame(t += ms(i));
    EXPECT_EQ(s.frames(), static_cast<int64_t>(c.intervals_ms.size()) + 1);
    EXPECT_NEAR(s.fps(), c.fps, 1e-6);
    EXPECT_NEAR(s.percentile_ms(0.5), c.median, 1e-9);
    EXPECT_NEAR(s.percentile_ms(0.99), c.p99, 1e-9);
    EXPECT_NEAR(s.worst_ms(), c.worst, 1e-9);
  }
  eng::FrameStats one;
  one.frame();
  EXPECT_EQ(one.summary(), "") << "a single frame has no interval to report";
}

// A short headless run, then the engine goes away as when the game quits: its log has the line,
// with the frames the run drew and figures that fit how it was paced (a frame about every 5 ms).
TEST(FrameStats, TheEngineLogsThemWhenTheGameQuits) {
  // The process id keeps test processes running at the same time from deleting each other's
  // directory.
  TempDir data(("nail_boot_frame_stats_" + std::to_string(::getpid())).c_str());
  eng::BootDef def;
  def.display = eng::BootDef::Display::Headless;
  def.width = 64;
  def.height = 64;
  def.data_dir = data.path.string();
  def.sound = eng::BootDef::Sound::Test;
  auto e = eng::boot(def);
  ASSERT_TRUE(e->ok()) << e->error;
  // Cleared after boot, so only lines written by the run and the shutdown are searched.
  eng::log_clear();
  constexpr int kFrames = 40;
  for (int i = 0; i < kFrames; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The step passed in is simulated time; the figures checked below follow the real time between
    // frames, which the sleep sets.
    e->world->run_frame(eng::kFixedStep);
  }
  // The line is written as the engine is destroyed, so the log can be read only after this.
  e.reset();
  std::string line;
  for (const std::string& l : eng::log_lines())
    if (l.rfind("Frame times: ", 0) == 0) line = l;
  ASSERT_FALSE(line.empty()) << "no frame-time line in the log";
  long long frames = 0;
  double seconds = 0, fps = 0, median = 0, p99 = 0, worst = 0;
  // sscanf returns the number of fields converted, so 6 means the wording matched up to the last
  // figure.
  ASSERT_EQ(std::sscanf(line.c_str(),
                        "Frame times: %lld frames over %lf s, %lf fps, interval median %lf ms, p99 %lf ms, worst %lf ms",
                        &frames, &seconds, &fps, &median, &p99, &worst),
            6)
      << line;
  EXPECT_EQ(frames, kFrames) << line;
  EXPECT_GT(fps, 1) << line;
  // sleep_for waits at least the time given, so intervals are 5 ms or more, which bounds fps by
  // 1000 / 5 = 200 and the median from below.
  EXPECT_LT(fps, 200) << line << ": no faster than one frame per 5 ms sleep";
  EXPECT_GE(median, 5) << line;
  EXPECT_GE(p99, median) << line;
  EXPECT_GE(worst, p99) << line;
  // 40 frames span 39 intervals: at 180 fps that is about 0.217 s. The tolerance leaves room for
  // rounding in the printed figures.
  EXPECT_NEAR(seconds, (kFrames - 1) / fps, 0.05 + 0.01 * seconds) << line;
}

}  // namespace
