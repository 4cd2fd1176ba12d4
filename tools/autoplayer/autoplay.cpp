// Autoplay: plays two whole games headless, each with another character, at a fixed 60 fps step
// through the real input path, prints "phase NAME" and writes NAME.png for every phase it reaches
// (the second game's with "-2"); plays on unpictured with the first character until its photos
// fill more than a gallery page, then opens the gallery (pictured) and goes home; then prints the
// engine log. Later games play on unpictured until
// five minutes of play have passed on the application clock, the first play-time milestone. Exits non-zero when a game stops short of where it should go.
//
//   build/tools/autoplay OUT_DIR [--width W --height H] [--test-ads]
//
// --test-ads shows the desktop's marked test advertising, whatever the build says.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/engine.h"
#include "scene/scene.h"
#include "services/LocalAdSdks.h"
#include "tools/autoplayer/player.h"

using namespace eng;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [--width W --height H] [--test-ads]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  int width = 1080, height = 1920;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--test-ads")) LocalAds::Reset(true);
    else if (i + 1 < argc && !std::strcmp(argv[i], "--width")) width = std::atoi(argv[++i]);
    else if (i + 1 < argc && !std::strcmp(argv[i], "--height")) height = std::atoi(argv[++i]);
  }
  std::filesystem::create_directories(out + "/data");
  log_set_echo(false);
  auto game = autoplay::start_headless(width, height, out + "/data");
  if (!game) return 1;
  game->world->load_scene(build_scene);

  autoplay::Player player(*game->world, game->renderer.get(), out);
  // Two pictured games, each with another character (the second one's pictures get "-2" names).
  bool ok = true;
  int games = 0;
  for (int character : {1, 3}) {
    const int loads = game->world->scene_loads();
    ok = ok && autoplay::play_game(player, character) && autoplay::back_to_menu(player, loads);
    if (ok) ++games;
  }
  autoplay::Player unpictured(*game->world, nullptr, "");
  unpictured.quiet = true;
  // More games with the first character, until its photos fill more than one gallery page; then
  // the gallery, pictured: the characters, that character's two pages, a zoom, a delete, home.
  constexpr int kGalleryCharacter = 1;
  while (ok && autoplay::photo_count(unpictured, kGalleryCharacter) <= autoplay::gallery_page_size(unpictured)) {
    const int loads = game->world->scene_loads();
    ok = autoplay::play_game(unpictured, kGalleryCharacter) && autoplay::back_to_menu(unpictured, loads);
    if (ok) std::printf("game %d played\n", ++games);
  }
  if (ok && autoplay::photo_count(unpictured, kGalleryCharacter) <= autoplay::gallery_page_size(unpictured)) {
    std::printf("autoplay stopped: the photos do not fill a second gallery page\n");
    ok = false;
  }
  ok = ok && autoplay::visit_gallery(player, kGalleryCharacter);
  while (ok && real_time_since_startup() < 5 * 60) {
    const int loads = game->world->scene_loads();
    ok = autoplay::play_game(unpictured, games % 4) && autoplay::back_to_menu(unpictured, loads);
    if (ok) std::printf("game %d played\n", ++games);
  }
  std::printf("---- engine log\n");
  for (const auto& line : log_lines()) std::printf("%s\n", line.c_str());
  return ok ? 0 : 1;
}
