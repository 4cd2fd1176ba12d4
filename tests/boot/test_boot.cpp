// The engine's boot: every service set from its definition, a second boot replacing the first,
// the window's events reaching input and the application state, and the shared frame rounding.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/boot/boot.h"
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

struct TempDir {
  fs::path path;
  explicit TempDir(const char* name) : path(fs::temp_directory_path() / name) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(Boot, FramesInRoundsToTheNearestFrame) {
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
  def.resource_dir = "/nonexistent/res";
  def.sound = eng::BootDef::Sound::Test;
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
  ASSERT_TRUE(eng::KeyValueStore::set("left", "behind"));
  eng::TestAudioBackend* first_audio = eng::Audio::test_backend();
  eng::Audio::set_paused(true);

  def.data_dir = second_dir.path.string();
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
    ASSERT_EQ(SDL_PushEvent(&press), 1);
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
    eng::Input::inject_cancel();
    platform::reset_app_state_for_tests();
  }
}

}  // namespace
