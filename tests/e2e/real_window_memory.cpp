// The game's peak memory in a real window: boots as the desktop game does (a real window, its
// accelerated renderer, the audio device), plays one whole game through the autoplay player with
// the window's events pumped every frame and one frame in four drawn and presented, and reads the
// process's peak resident size (VmHWM). It prints where the peak grows, with what the textures
// hold then, and fails when the peak of the whole game reaches the limit.
//
//   real_window_memory [--width W --height H] [--limit-mb MB]
//
// Exits 0 when the peak stays under the limit, 1 when it does not or the game stops short, 77
// (a skip) when no real window can be opened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/memory.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "scene/scene.h"
#include "shell/C_Variable.h"
#include "tools/autoplayer/player.h"

namespace {

void print_memory(const char* when) {
  const platform::ProcessMemory m = platform::process_memory();
  std::printf("%s: VmRSS %.1f MB, VmHWM %.1f MB\n", when, m.resident_mb, m.peak_mb);
}

// The autoplay player in the real window, its events pumped each frame as the game's loop does.
class WindowPlayer : public autoplay::Player {
 public:
  WindowPlayer(eng::World& w, eng::Renderer* r, eng::Window& window) : Player(w, r, ""), window_(window) {
    skip_frames_between_phases = false;
    quiet = true;
    r->set_frame_hook_enabled(true);
  }
  void step(int n = 1) override {
    for (int i = 0; i < n; ++i) {
      window_.pump();
      // Software GL at phone size is slow: one frame in kDrawEvery is drawn and presented, which
      // still shows every screen of the game for many frames.
      renderer_->set_frame_hook_enabled(frames_ % kDrawEvery == 0);
      Player::step(1);
      ++frames_;
      if (frames_ % 30) continue;
      // Where the peak grows: the moments of the game that cost memory.
      const double hwm = platform::process_memory().peak_mb;
      if (hwm < reported_ + 2) continue;
      reported_ = hwm;
      const eng::Texture::Memory tm = eng::Texture::memory();
      std::printf("  frame %5d, workshop step %2d: VmHWM %.1f MB (VmRSS %.1f MB; textures hold %.1f MB of CPU pixels "
                  "and %.1f MB of GPU copies)\n",
                  frames_, C_Variable::mc_this ? game_state().m_idStepLevel : -1, hwm,
                  platform::process_memory().resident_mb, static_cast<double>(tm.cpu_bytes) / (1 << 20),
                  static_cast<double>(tm.gpu_bytes) / (1 << 20));
    }
  }

 private:
  static constexpr int kDrawEvery = 4;
  eng::Window& window_;
  int frames_ = 0;
  double reported_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int width = 1080, height = 1920;
  double limit_mb = 200;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--width")) width = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--height")) height = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--limit-mb")) limit_mb = std::atof(argv[++i]);
  }
  const auto dir = std::filesystem::temp_directory_path() / ("nail_real_window_memory_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  eng::log_set_echo(false);
  int status = 1;
  {
    eng::BootDef def;
    def.width = width;
    def.height = height;
    def.data_dir = dir.string();
    auto game = eng::boot(def);
    if (!game->window || !game->renderer) {
      std::printf("SKIPPED: no real window (%s)\n", game->error.c_str());
      std::filesystem::remove_all(dir);
      return 77;
    }
    game->renderer->set_direct(true);  // as the desktop game draws: no frame texture
    std::printf("window %dx%d, renderer %s, frame %dx%d\n", width, height, game->renderer->backend().c_str(),
                game->renderer->frame_width(), game->renderer->frame_height());
    print_memory("after boot");
    game->world->load_scene(build_scene);
    print_memory("after scene load");
    WindowPlayer player(*game->world, game->renderer.get(), *game->window);
    const int loads = game->world->scene_loads();
    const bool played = autoplay::play_game(player, 1) && autoplay::back_to_menu(player, loads);
    player.step(60);  // the reloaded menu draws
    print_memory("after a whole game");
    const double peak = platform::process_memory().peak_mb;
    if (!played) {
      std::printf("FAILED: the game stopped short\n");
    } else if (peak <= 0) {
      std::printf("FAILED: the system gives no peak resident memory\n");
    } else {
      std::printf("peak resident memory over a whole game at %dx%d: %.1f MB (limit %.0f MB)\n", width, height, peak,
                  limit_mb);
      status = peak < limit_mb ? 0 : 1;
      if (status) std::printf("FAILED: the peak reaches the limit\n");
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
