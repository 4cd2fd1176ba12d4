// Many whole games in one process, and what each leaves behind.
#include "tools/autoplayer/soak.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/render/resources.h"
#include "engine/render/texture.h"
#include "gallery/C_MG_Gallery.h"
#include "gallery/ScreenshotManager.h"

namespace autoplay {

namespace {
// The autoplay player, keeping the most textures alive at the end of a frame, in all and while a
// page of photos shows whole in the gallery.
class CountingPlayer : public Player {
 public:
  using Player::Player;
  // Player's own helpers (wait_for, press, stroke, phase) advance through this virtual call, so
  // their frames are counted too. Stepping one frame at a time lets a peak in the middle of a long
  // step show; frames that handle_ads runs directly on the world are sampled only when the step
  // ends.
  void step(int n = 1) override {
    for (int i = 0; i < n; ++i) {
      Player::step(1);
      const size_t live = eng::Texture::live_count();
      most_textures = std::max(most_textures, live);
      const C_MG_Gallery* g = C_MG_Gallery::mc_this.get();
      // The page test also guards the index below: page_textures has two slots, and currentPage
      // counts from 1.
      if (g && g->galleryState == GalleryState::Screenshots && !g->blockSwitchPage && !g->selectedPhotoFrame &&
          g->running_count("IEZoomInAnim") == 0 && g->running_count("IEZoomOutAnim") == 0 &&
          (g->currentPage == 1 || g->currentPage == 2)) {
        size_t& page = page_textures[g->currentPage - 1];
        page = std::max(page, live);
      }
    }
  }
  size_t most_textures = 0;
  size_t page_textures[2] = {0, 0};
};

size_t stored_photos() { return ScreenshotManager::Instance().GetSavedScreenshotsWrapperFromStore().savedScreenshots.size(); }
}  // namespace

std::vector<GameFigures> soak(eng::World& w, eng::Renderer* r, const SoakDef& def,
                              const std::function<void(const GameFigures&)>& each) {
  CountingPlayer p(w, r, "");
  p.quiet = true;
  std::vector<GameFigures> out;
  for (int game = 1; game <= def.games; ++game) {
    const auto start = std::chrono::steady_clock::now();
    // Read before play starts, because back_to_menu recognises the reload by a count above this
    // one, even if it has already happened.
    const int loads = w.scene_loads();
    p.most_textures = 0;
    p.page_textures[0] = p.page_textures[1] = 0;
    if (!play_game(p, (game - 1) % 4) || !back_to_menu(p, loads)) {
      std::printf("soak: game %d stopped short\n", game);
      break;
    }
    // The first test also keeps a gallery_every of 0 from reaching the modulo.
    const bool gallery = def.gallery_every > 0 && game % def.gallery_every == 0;
    if (gallery) {
      p.step(60);
      // With gallery_every 10, game 10 visits character 1, game 20 character 2 and game 40
      // character 0. A visit that stops short drops this game's figures as well, since they are
      // recorded further down.
      if (!visit_gallery(p, (game / def.gallery_every) % 4)) {
        std::printf("soak: the gallery visit after game %d stopped short\n", game);
        break;
      }
    }
    // The new scene's controllers start and what the old one destroyed is gone.
    p.step(60);
    GameFigures f;
    f.game = game;
    f.memory = platform::process_memory();
    f.textures = eng::Texture::live_count();
    f.cached = eng::Resources::cached_count();
    f.objects = w.object_count();
    f.tasks = w.running_task_count();
    f.most_textures = p.most_textures;
    f.photos = stored_photos();
    f.gallery = gallery;
    f.page_textures[0] = p.page_textures[0];
    f.page_textures[1] = p.page_textures[1];
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.push_back(f);
    if (each) each(f);
  }
  return out;
}

// A `from` past the end, or an empty list, gives all zeros.
Spread resident_spread(const std::vector<GameFigures>& games, size_t from) {
  Spread s;
  if (from >= games.size()) return s;
  const double base = games[from].memory.resident_mb;
  s.min_mb = s.max_mb = base;
  for (size_t i = from; i < games.size(); ++i) {
    s.min_mb = std::min(s.min_mb, games[i].memory.resident_mb);
    s.max_mb = std::max(s.max_mb, games[i].memory.resident_mb);
  }
  // Since max_mb starts at base, the rise is never negative: 200, 190, 206 MB gives 6 / 200 =
  // 0.03, and the dip shows only in min_mb.
  s.rise = base > 0 ? (s.max_mb - base) / base : 0;
  return s;
}

}  // namespace autoplay
