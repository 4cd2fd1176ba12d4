// The desktop game: a window (portrait phone shape, resizable), real audio and input, the one
// scene, and a loop paced to the game's target frame rate that sleeps while minimised.
//
//   nailstudio [--time-first-frame]
// --time-first-frame: prints "first frame presented at N us" (N on the system's monotonic clock,
// the one std::chrono::steady_clock reads) once the first frame is on screen, with the moments
// main() began, the engine was booted and the scene was loaded, and quits: the launch-to-first-
// frame time is measured from outside, from before the process is started.
#include <SDL.h>  // SDL's own entry point on the platforms that need one

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "build_settings.h"
#include "engine/audio/audio.h"
#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/platform/services.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "scene/scene.h"
#include "shell/C_SaundMananger.h"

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

int main(int argc, char** argv) {
  using clock = std::chrono::steady_clock;
  const auto entered = clock::now();
  bool time_first_frame = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--time-first-frame") == 0) time_first_frame = true;
  eng::BootDef def;
  def.resource_dir = resource_root(argv[0]);
  // The art and the sounds the scene decodes first are decoded on worker threads while the window
  // and its renderer open; the scene's preload and the sound manager take them from there.
  eng::Resources::set_root(def.resource_dir);
  eng::Resources::preload_in_background(eng::Resources::list("Sprite"));
  eng::Audio::set_resource_root(def.resource_dir);
  eng::AudioClip::preload_in_background(C_SaundMananger::clip_paths());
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
  // The game never reads its screen back: frames draw straight into the window.
  if (engine->renderer) engine->renderer->set_direct(true);
  eng::World& world = *engine->world;
  const auto booted = clock::now();
  world.load_scene(build_scene);
  const auto loaded = clock::now();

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
    world.run_frame(dt);  // drawn and presented by the renderer at the frame's end
    if (time_first_frame) {
      const auto presented = clock::now();
      const auto us = [](clock::time_point t) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
      };
      std::printf("main at %lld us, booted at %lld us, scene loaded at %lld us\n", us(entered), us(booted), us(loaded));
      std::printf("first frame presented at %lld us\n", us(presented));
      std::fflush(stdout);
      break;
    }
    const int fps = eng::FramePacing::target_frame_rate;
    if (fps > 0) {
      const auto next = now + std::chrono::microseconds(1000000 / fps);
      std::this_thread::sleep_until(next);
    }
  }
  world.send_app_quit();
  return 0;
}
