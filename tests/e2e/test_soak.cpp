// The soak: one process plays many whole games of the real scene, autoplay-style through the real
// input path, each ending with its photo and the scene reload, and after every tenth game visits
// the gallery (a character's photos, page 2, a zoom and a delete, home). Nothing may crash, every
// photo is kept but the deleted ones, a page of the gallery holds the textures of the photos it
// shows and not those of the page before, and nothing piles up with the games: from the fifth
// game on (the first ones fill the allocator's pools and the caches that live for the process),
// the textures alive, the cached images, the scene objects and the running frame tasks at the
// settled menu, and the textures alive during a game, never exceed the most of games 5 to 8 (one
// round of the four characters), and (outside the sanitizer build, whose allocator keeps freed
// memory on purpose) the resident memory stays within 5 % of game 5's.
//
//   test_soak [--games N]   (default 100; the suite plays fewer)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/engine.h"
#include "scene/scene.h"
#include "tools/autoplayer/soak.h"

using namespace eng;

namespace {
int g_games = 100;
constexpr size_t kSettled = 4;  // the fifth game, counted from 0
constexpr int kGalleryEvery = 10;
constexpr double kFlat = 0.05;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
}  // namespace

TEST(Soak, ManyWholeGamesInOneProcessKeepEveryPhotoAndLeaveNothingBehind) {
  std::string data = (std::filesystem::temp_directory_path() / "nail-soak-XXXXXX").string();
  ASSERT_NE(mkdtemp(data.data()), nullptr);
  log_set_echo(false);
  {
    auto game = autoplay::start_headless(540, 960, data);
    ASSERT_TRUE(game);
    game->world->load_scene(build_scene);

    const auto games =
        autoplay::soak(*game->world, game->renderer.get(), {.games = g_games, .gallery_every = kGalleryEvery}, [](const autoplay::GameFigures& f) {
          std::printf("soak: game %d: resident %.1f MB (peak %.1f), textures %zu (at most %zu in the game), cached "
                      "images %zu, objects %zu, tasks %zu, photos %zu, %.1f s",
                      f.game, f.memory.resident_mb, f.memory.peak_mb, f.textures, f.most_textures, f.cached, f.objects,
                      f.tasks, f.photos, f.seconds);
          if (f.gallery) std::printf("; gallery visited, textures on page 1 %zu, page 2 %zu", f.page_textures[0], f.page_textures[1]);
          std::printf("\n");
          std::fflush(stdout);
        });
    ASSERT_EQ(static_cast<int>(games.size()), g_games) << "a game stopped short";
    // Every game keeps its photo; every gallery visit deletes one.
    size_t visits = 0;
    for (const auto& f : games) {
      visits += f.gallery;
      EXPECT_EQ(f.photos, static_cast<size_t>(f.game) - visits) << "photos in the store after game " << f.game;
    }
    // A page shows as many photos as the one before it or fewer: the second page may hold no more
    // textures than the first, whose photos it no longer shows. And page 1 holds no more from one
    // visit to the next (from the second visit on, every character has a full first page).
    size_t first_page = 0;
    for (const auto& f : games) {
      if (!f.gallery) continue;
      EXPECT_GT(f.page_textures[0], 0u) << "the gallery's first page did not show after game " << f.game;
      if (f.page_textures[1] > 0) {
        EXPECT_LE(f.page_textures[1], f.page_textures[0]) << "page 2 after game " << f.game;
      }
      if (f.game == 2 * kGalleryEvery) first_page = f.page_textures[0];
      if (first_page > 0) {
        EXPECT_LE(f.page_textures[0], first_page) << "page 1 after game " << f.game;
      }
    }

    if (games.size() > kSettled) {
      autoplay::GameFigures most = games[kSettled];
      for (size_t i = kSettled; i < std::min(games.size(), kSettled + 4); ++i) {
        most.textures = std::max(most.textures, games[i].textures);
        if (!games[i].gallery) most.most_textures = std::max(most.most_textures, games[i].most_textures);
        most.cached = std::max(most.cached, games[i].cached);
        most.objects = std::max(most.objects, games[i].objects);
        most.tasks = std::max(most.tasks, games[i].tasks);
      }
      for (size_t i = kSettled; i < games.size(); ++i) {
        const autoplay::GameFigures& f = games[i];
        EXPECT_LE(f.textures, most.textures) << "textures alive after game " << f.game;
        if (!f.gallery) {
          EXPECT_LE(f.most_textures, most.most_textures) << "textures alive during game " << f.game;
        }
        EXPECT_LE(f.cached, most.cached) << "cached images after game " << f.game;
        EXPECT_LE(f.objects, most.objects) << "scene objects after game " << f.game;
        EXPECT_LE(f.tasks, most.tasks) << "running frame tasks after game " << f.game;
      }
      // A game that ends in the gallery is measured with the gallery's page in memory: each kind of
      // game is held to its own first settled one (the next game comes back down to the others).
      std::vector<autoplay::GameFigures> played, visited;
      for (size_t i = kSettled; i < games.size(); ++i) (games[i].gallery ? visited : played).push_back(games[i]);
      const autoplay::Spread s = autoplay::resident_spread(played, 0);
      const autoplay::Spread sv = autoplay::resident_spread(visited, 0);
      double total = 0;
      for (const auto& f : games) total += f.seconds;
      std::printf("soak: %zu games in %.0f s (%.2f s a game); resident from game %zu on %.1f .. %.1f MB, at most "
                  "%+.1f %% over the first; after a gallery visit %.1f .. %.1f MB, at most %+.1f %% over the first%s\n",
                  games.size(), total, total / static_cast<double>(games.size()), kSettled + 1, s.min_mb, s.max_mb,
                  s.rise * 100, sv.min_mb, sv.max_mb, sv.rise * 100,
                  kSanitized ? " (sanitizer build: not checked)" : "");
      if (!kSanitized) {
        EXPECT_LE(s.rise, kFlat) << "resident memory grows with the games";
        EXPECT_LE(sv.rise, kFlat) << "resident memory grows with the gallery visits";
      }
    }
  }
  std::filesystem::remove_all(data);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--games")) g_games = std::max(1, std::atoi(argv[i + 1]));
  }
  return RUN_ALL_TESTS();
}
