// The desktop game: a window (portrait phone shape, resizable), real audio and input, the one
// scene, and a loop paced to the game's target frame rate that sleeps while minimised.
#include <SDL.h>  // SDL's own entry point on the platforms that need one

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "build_settings.h"
#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/platform/services.h"
#include "engine/platform/window.h"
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
  eng::BootDef def;
  def.resource_dir = resource_root(argv[0]);
  auto engine = eng::boot(def);
  if (!engine->window) {
    std::fprintf(stderr, "%s needs a desktop session: no display answered (is DISPLAY or WAYLAND_DISPLAY set?)\n",
                 settings::kGameName);
    return 1;
  }
  if (!engine->ok()) {
    eng::log("Cannot start: " + engine->error);
    return 1;
  }
  eng::Window& window = *engine->window;
  eng::World& world = *engine->world;
  world.load_scene(build_scene);

  auto last = clock::now();
  while (window.pump() && !platform::quit_requested()) {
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
  return 0;
}
