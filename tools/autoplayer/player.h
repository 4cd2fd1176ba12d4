// The autoplay player: drives the real scene at a fixed 60 fps step through the real input path
// (presses at the on-screen positions of the real buttons) and names every phase it reaches.
// Used by the autoplay tool and the whole-game benchmark.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/boot/boot.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace autoplay {

inline constexpr float kStep = eng::kFixedStep;

// The engine booted as the game boots it, on a headless window with silent test audio and the
// data folder `data_dir`. The caller loads the scene. None, with a printed reason, when no headless
// window or renderer can be made.
std::unique_ptr<eng::Engine> start_headless(int width, int height, const std::string& data_dir);

class Player {
 public:
  // `out` is the folder for phase screenshots; empty: no screenshots.
  Player(eng::World& w, eng::Renderer* r, std::string out);
  virtual ~Player() = default;

  // Steps n frames. Test advertising that shows up on the way is pictured once ("ad-consent",
  // "ad-interstitial", "ad-banner") and closed through its buttons, as a player would.
  virtual void step(int n = 1);
  bool wait_for(const std::function<bool()>& done, float seconds);
  // Names a phase (repeats get -2, -3 ...), prints "phase NAME" and saves NAME.png.
  void phase(const std::string& base);
  // Presses and releases at the object's on-screen position; false if it is not on screen.
  bool press(const std::string& object);
  // The step's controls are in place: its gate is open and the slides have ended.
  bool at_step(int s, float seconds = 6);
  // One finger stroke through the real input path: pressed at the first point, dragged through
  // the rest a frame each, released at the last. Points are offsets from the object's on-screen
  // position in fractions of the screen height; false if the object is not on screen.
  bool stroke(const std::string& object, const std::vector<eng::Vec2>& offsets);
  bool stroke(const eng::GameObject* object, const std::vector<eng::Vec2>& offsets);
  eng::World& world() { return world_; }
  bool quiet = false;  // no "phase" lines
  // Draw only the frames that are pictured (a headless software renderer at phone size is slow).
  bool skip_frames_between_phases = true;

 protected:
  // Deals with an advertisement in the way; true if there was one.
  bool handle_ads();
  bool pressing_ = false, in_ads_ = false;
  eng::World& world_;
  eng::Renderer* renderer_;
  std::string out_;
  std::map<std::string, int> seen_;
};

// Plays one whole game from the menu to the reload after the celebration, choosing character
// `character` at step 0 (-1: keeps the greeting's first one); false (with a printed reason) if it
// stops short.
bool play_game(Player& p, int character = -1);
// After a game: Home from the finished hand (unless the game already reloaded) and wait for the
// menu of the reloaded scene; false (with a printed reason) if it does not come.
bool back_to_menu(Player& p, int scene_loads_before);

// The gallery, from the menu of a fresh scene to its reload: opens it ("gallery"), picks character
// `character` ("gallery-tag"), turns to page 2 if the character has one ("gallery-page-2"), zooms
// the first photo there ("gallery-zoom") and deletes it ("gallery-deleted") if there is one, goes
// back to the characters and home, and waits for the menu of the reloaded scene ("menu"). False
// (with a printed reason) if it stops short.
bool visit_gallery(Player& p, int character);
// How many photos character `character` has in the store, and how many the gallery shows a page.
int photo_count(Player& p, int character);
int gallery_page_size(Player& p);

}  // namespace autoplay
