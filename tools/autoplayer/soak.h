// Many whole games in one process, with what each leaves behind: the process's resident memory
// and the engine's own counts (textures alive, cached images, scene objects, running frame tasks),
// read at the same place of every game, the menu of the reloaded scene once it has settled. Used
// by the soak test and the memory benchmark.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "tools/autoplayer/player.h"

namespace autoplay {

struct GameFigures {
  int game = 0;  // 1, 2, ...
  platform::ProcessMemory memory;
  size_t textures = 0;       // eng::Texture::live_count()
  size_t cached = 0;         // eng::Resources::cached_count()
  size_t objects = 0;        // World::object_count()
  size_t tasks = 0;          // World::running_task_count()
  size_t most_textures = 0;  // the most textures alive at the end of any frame of the game
  size_t photos = 0;         // photos in the store after the game
  double seconds = 0;        // wall time of the game (and of its gallery visit)
  // The gallery visited after the game (visit_gallery): the most textures alive while each of the
  // character's first two pages showed whole (no flip, no zoom running); 0 where it did not show.
  bool gallery = false;
  size_t page_textures[2] = {0, 0};
};

struct SoakDef {
  int games = 10;
  int gallery_every = 10;  // the gallery is visited after every n-th game (0: never)
};

// Plays `def.games` whole games one after another on the loaded scene of `w`, each with the next
// of the four characters, with a visit to the gallery (the next character's photos, page 2, a
// zoom and a delete) after every `def.gallery_every`-th, drawing with `r` (if any) the frames the autoplay pictures (no files are
// written), and calls `each` after every game with its figures. Stops at the first game that stops
// short (printing why) and returns the figures of the games played.
std::vector<GameFigures> soak(eng::World& w, eng::Renderer* r, const SoakDef& def,
                              const std::function<void(const GameFigures&)>& each = {});

// "min .. max" of the resident memory over games [from, end), and its largest rise over the
// resident memory of game `from` as a fraction (0.03: 3 %).
struct Spread {
  double min_mb = 0, max_mb = 0, rise = 0;
};
Spread resident_spread(const std::vector<GameFigures>& games, size_t from);

}  // namespace autoplay
