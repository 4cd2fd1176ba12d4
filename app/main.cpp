// The desktop game: a window (portrait phone shape, resizable), real audio and input, the one
// scene, and a loop paced to the game's target frame rate that sleeps while minimised.
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "build_settings.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/services.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"
#include "scene/scene.h"

namespace {
// The built resources: beside the executable when installed, else the build tree's folder.
std::string resource_root(const char* argv0) {
  std::error_code ec;
  const auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
  for (auto dir : {exe.parent_path() / "resources", exe.parent_path().parent_path() / "resources"})
    if (std::filesystem::is_directory(dir / "Sprite", ec)) return dir.string();
  return settings::kResourceDir;
}
}  // namespace

int main(int /*argc*/, char** argv) {
  using clock = std::chrono::steady_clock;
  eng::Window::Def wd;
  wd.title = "Nail Studio";
  auto window = eng::Window::create(wd);
  if (!window) {
    eng::log("Cannot open a window: is a display available?");
    return 1;
  }
  eng::World world;
  auto renderer = eng::Renderer::create(*window, {}, &world);
  if (!renderer) {
    eng::log("Cannot create a renderer");
    return 1;
  }
  const std::string root = resource_root(argv[0]);
  eng::Resources::set_root(root);
  eng::Audio::set_resource_root(root);
  eng::Audio::use_device();
  eng::KeyValueStore::open(eng::DataDir::path());
  eng::Input::install(world);
  eng::Audio::attach(world);
  window->add_event_listener([](const SDL_Event& e) { eng::Input::handle_sdl_event(e); });
  window->add_event_listener([&world](const SDL_Event& e) {
    const platform::AppEvent ev = platform::handle_app_event(e, world);
    if (ev == platform::AppEvent::Paused) eng::Audio::set_suspended(true);
    if (ev == platform::AppEvent::Resumed) {
      eng::Audio::set_suspended(false);
      eng::KeyValueStore::retry();  // space or access may be back; a no-op when it is writable
    }
  });
  world.load_scene(build_scene);

  auto last = clock::now();
  while (window->pump() && !platform::quit_requested()) {
    if (platform::app_paused()) {  // minimised: no frames, no time passes for the game
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      last = clock::now();
      continue;
    }
    const auto now = clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    world.run_frame(dt);
    const int fps = eng::FramePacing::target_frame_rate;
    if (fps > 0) {
      const auto next = now + std::chrono::microseconds(1000000 / fps);
      std::this_thread::sleep_until(next);
    }
  }
  world.send_app_quit();
  eng::KeyValueStore::close();
  return 0;
}
