// Peak memory over ten whole games: the game started headless at 1080x1920 as the autoplay starts
// it, ten games played one after another through the real input path (each with its photo and
// the scene reload), and the process's peak resident memory (VmHWM) read at the end. Prints the
// resident memory after every game and the verdict row; exits non-zero when the peak is over its
// target of 200 MB.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "scene/scene.h"
#include "tools/autoplayer/soak.h"

using namespace eng;

int main() {
  constexpr int kGames = 10;
  constexpr double kTargetMb = 200;
  std::string data = (std::filesystem::temp_directory_path() / "nail-bench-soak-XXXXXX").string();
  if (!mkdtemp(data.data())) return 1;
  log_set_echo(false);
  int played = 0;
  {
    auto game = autoplay::start_headless(1080, 1920, data);
    if (!game) return 1;
    game->world->load_scene(build_scene);
    const auto games = autoplay::soak(*game->world, game->renderer.get(), {.games = kGames}, [](const autoplay::GameFigures& f) {
      std::printf("game %d: resident %.1f MB, peak %.1f MB, textures %zu, objects %zu, tasks %zu, %.1f s\n", f.game,
                  f.memory.resident_mb, f.memory.peak_mb, f.textures, f.objects, f.tasks, f.seconds);
    });
    played = static_cast<int>(games.size());
  }
  const double peak = platform::process_memory().peak_mb;
  std::filesystem::remove_all(data);
  if (played < kGames) {
    std::printf("only %d of %d games played to the end\n", played, kGames);
    std::printf("row: peak memory over ten games | %d of %d games played | < %.0f MB | MISSED\n", played, kGames,
                kTargetMb);
    return 1;
  }
  const bool met = peak > 0 && peak < kTargetMb;
  std::printf("row: peak memory over ten games | %.1f MB | < %.0f MB | %s\n", peak, kTargetMb, met ? "met" : "MISSED");
  return met ? 0 : 1;
}
